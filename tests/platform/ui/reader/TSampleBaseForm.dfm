object frmSampleBase: TSampleBaseForm
  Caption = '基础窗体'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Height = -13
  Font.Name = '宋体'
  Font.Style = []
  object pnlTop: TWidget
    Align = alTop
    Left = 0
    object btnOk: TWidget
      Caption = '确定'
      Left = $10
      OnClick = btnOkClick
    end
  end
end
