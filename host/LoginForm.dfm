object frmLogin: TfrmLogin
  Caption = 'Log in to the work centre'
  ClientWidth = 320
  ClientHeight = 178
  BorderStyle = bsDialog
  Position = poScreenCenter
  object lblCompany: TLabel
    Left = 16
    Top = 20
    Caption = 'Company'
    FocusControl = edCompany
  end
  object edCompany: TEdit
    Left = 104
    Top = 16
    Width = 200
    Height = 21
    TabOrder = 0
    CharCase = ecUpperCase
  end
  object lblUser: TLabel
    Left = 16
    Top = 52
    Caption = 'User'
    FocusControl = edUser
  end
  object edUser: TEdit
    Left = 104
    Top = 48
    Width = 200
    Height = 21
    TabOrder = 1
    CharCase = ecUpperCase
  end
  object lblPassword: TLabel
    Left = 16
    Top = 84
    Caption = 'Password'
    FocusControl = edPassword
  end
  object edPassword: TEdit
    Left = 104
    Top = 80
    Width = 200
    Height = 21
    TabOrder = 2
    PasswordChar = '*'
  end
  object lblMessage: TLabel
    Left = 16
    Top = 112
    Width = 288
    Height = 20
    AutoSize = False
    Font.Color = clRed
  end
  object btnOk: TButton
    Left = 128
    Top = 140
    Width = 84
    Height = 25
    Caption = 'Log in'
    Default = True
    TabOrder = 3
    OnClick = btnOkClick
  end
  object btnCancel: TButton
    Left = 220
    Top = 140
    Width = 84
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 4
  end
end
