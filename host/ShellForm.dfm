object frmWorkCenter: TfrmWorkCenter
  Caption = 'Work centre'
  ClientWidth = 560
  ClientHeight = 320
  Position = poScreenCenter
  object pnlProgram: TPanel
    Align = alTop
    Height = 40
    BevelOuter = bvNone
    object lblProgram: TLabel
      Left = 12
      Top = 13
      Caption = 'Program'
      FocusControl = edProgram
    end
    object edProgram: TEdit
      Left = 72
      Top = 9
      Width = 120
      Height = 21
      CharCase = ecUpperCase
      TabOrder = 0
    end
    object btnOpen: TButton
      Left = 200
      Top = 7
      Width = 84
      Height = 25
      Caption = 'Open'
      Default = True
      TabOrder = 1
      OnClick = btnOpenClick
    end
    object btnClose: TButton
      Left = 292
      Top = 7
      Width = 84
      Height = 25
      Caption = 'Close'
      TabOrder = 2
      OnClick = btnCloseClick
    end
  end
  object mmoLog: TMemo
    Align = alClient
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 1
  end
  object sbStatus: TStatusBar
    SimplePanel = True
  end
end
