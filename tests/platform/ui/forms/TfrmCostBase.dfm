object frmCostBase: TfrmCostBase
  Left = 120
  Top = 80
  Caption = '基础窗体'
  ClientHeight = 260
  ClientWidth = 420
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  ShowHint = True
  OnCreate = FormCreate
  OnShow = FormShow
  OnHide = FormHide
  OnClose = FormClose
  OnKeyDown = FormKeyDown
  object grpName: TGroupBox
    Left = 8
    Top = 8
    Width = 404
    Height = 84
    Caption = '名称'
    TabOrder = 0
    OnEnter = ControlEnter
    OnExit = ControlExit
    object lblName: TLabel
      Left = 8
      Top = 28
      Caption = '名称(&N)'
      FocusControl = edName
    end
    object edCode: TEdit
      Left = 80
      Top = 52
      Width = 200
      Height = 21
      TabOrder = 1
      OnEnter = ControlEnter
      OnExit = ControlExit
    end
    object edName: TEdit
      Left = 80
      Top = 24
      Width = 200
      Height = 21
      Hint = '请输入名称|名称的长说明'
      TabOrder = 0
      OnChange = edNameChange
      OnEnter = ControlEnter
      OnExit = ControlExit
      OnKeyDown = edNameKeyDown
    end
  end
  object btnOk: TButton
    Left = 248
    Top = 224
    Width = 75
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = btnOkClick
    OnEnter = ControlEnter
    OnExit = ControlExit
  end
  object btnCancel: TButton
    Left = 336
    Top = 224
    Width = 75
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = 2
    TabOrder = 2
  end
end
