inherited frmLangDerived: TfrmLangDerived
  Caption = '派生窗体'
  object lblExtra: TLabel
    Top = 70
    Caption = '附加'
  end
  object btnOk: TButton
    Top = 90
    Caption = '确定'
  end
end
