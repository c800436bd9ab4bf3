object frmLangHost: TfrmLangHost
  Left = 0
  Top = 0
  Width = 320
  Height = 200
  Caption = 'Host'
  object lblTitle: TLabel
    Left = 8
    Top = 8
    Caption = 'title'
  end
  object LangController: TKvLangController
    Active = True
    ExcludeControls.Strings = (
      ' LBLKEEP ')
    LangPackageName = 'TfrmLangHost'
    DesignType = dtClient
    AfterOpen = LangAfterOpen
    BeforeLoadComponent = LangBeforeLoad
  end
  object lblKeep: TLabel
    Left = 8
    Top = 40
    Caption = 'keep'
  end
end
