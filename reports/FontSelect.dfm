inherited frmFontSelect: TfrmFontSelect
  Width = 302
  Height = 191
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = '字型设置'
  OnKeyPress = FormKeyPress
  object lbl01: TLabel
    Left = 16
    Top = 19
    Caption = '字型'
    FocusControl = cbo01
  end
  object cbo01: TComboBox
    Left = 60
    Top = 15
    Width = 217
    Height = 21
    Style = csDropDownList
    DropDownCount = 16
    TabOrder = 0
    OnExit = cbo01Exit
  end
  object lbl02: TLabel
    Left = 16
    Top = 51
    Caption = '大小'
    FocusControl = cbo02
  end
  object cbo02: TComboBox
    Left = 60
    Top = 47
    Width = 73
    Height = 21
    TabOrder = 1
    OnExit = cbo01Exit
    Items.Strings = (
      '8'
      '9'
      '10'
      '11'
      '12'
      '14'
      '16'
      '18'
      '20'
      '22'
      '24')
  end
  object lbl03: TLabel
    Left = 16
    Top = 86
    Caption = '本机缺省打印机建议每页打印行数'
    FocusControl = kv03
  end
  object kv03: TKvSpinEdit
    Left = 228
    Top = 82
    Width = 49
    Height = 22
    MaxLength = 2
    MaxValue = 99
    MinValue = 10
    TabOrder = 2
    Value = 10
  end
  object btnOk: TBitBtn
    Left = 108
    Top = 124
    Width = 80
    Height = 25
    Caption = '确定'
    Hint = '确定'
    ModalResult = 1
    TabOrder = 3
    OnClick = btnOkClick
  end
  object btnCancel: TBitBtn
    Left = 197
    Top = 124
    Width = 80
    Height = 25
    Cancel = True
    Caption = '取消'
    Hint = '取消'
    ModalResult = 2
    TabOrder = 4
  end
end
