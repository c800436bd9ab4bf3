inherited frmLangBase: TfrmLangBase
  Caption = '基础窗体'
  object lblTitle: TLabel
    Caption = '标题'
  end
  object lblNote: TLabel
    Top = 20
    Caption = '说明'
  end
  object edName: TEdit
    Top = 40
    ImeName = '中文(简体) - 微软拼音'
  end
end
