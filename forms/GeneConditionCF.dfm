inherited frmGeneCondition: TfrmGeneCondition
  Width = 392
  Height = 245
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = '保存条件方案'
  OnKeyPress = FormKeyPress
  object lblCondition: TDBLabel
    Left = 8
    Top = 15
    Caption = '         方案名'
    FocusControl = edConName
    Gap = 4
    Pos = psLeft
  end
  object edConName: TEdit
    Left = 96
    Top = 12
    Width = 177
    Height = 21
    Color = 11534335
    MaxLength = 20
    TabOrder = 0
  end
  object gbDateFields: TGroupBox
    Left = 8
    Top = 44
    Width = 368
    Height = 122
    Caption = '日期字段'
    TabOrder = 1
    object lblDateCondition: TLabel
      Left = 8
      Top = 22
      Caption = '      条件'
    end
    object cbodatecondition: TComboBox
      Left = 88
      Top = 18
      Width = 185
      Height = 21
      Style = csDropDownList
      TabOrder = 0
      OnChange = cbodateconditionChange
    end
    object pnSp: TPanel
      Left = 2
      Top = 46
      Width = 364
      Height = 72
      BevelOuter = bvNone
      TabOrder = 1
      object spDate_B: TBitCheckBox
        Left = 6
        Top = 8
        Width = 82
        Height = 17
        Caption = '起始日期'
        TabOrder = 0
        OnClick = spDate_BClick
      end
      object lblRunDay_B: TLabel
        Left = 90
        Top = 10
        Caption = '=预定运行日'
      end
      object seSetDay_B1: TSpinEdit
        Left = 166
        Top = 6
        Width = 44
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 1
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object cboSetDay_B1: TComboBox
        Left = 212
        Top = 6
        Width = 40
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 2
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        Items.Strings = (
          '周'
          '月')
      end
      object cboSetDay_B2: TComboBox
        Left = 254
        Top = 6
        Width = 64
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 3
        OnChange = cboSetDay_B2Change
        OnEnter = SetDayEnter
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
      end
      object seSetDay_B2: TSpinEdit
        Left = 320
        Top = 6
        Width = 26
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 4
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object lblDay_B: TLabel
        Left = 348
        Top = 10
        Caption = '天'
      end
      object spDate_E: TBitCheckBox
        Left = 6
        Top = 40
        Width = 82
        Height = 17
        Caption = '截止日期'
        TabOrder = 5
        OnClick = spDate_EClick
      end
      object lblRunDay_E: TLabel
        Left = 90
        Top = 42
        Caption = '=预定运行日'
      end
      object seSetDay_E1: TSpinEdit
        Left = 166
        Top = 38
        Width = 44
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 6
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object cboSetDay_E1: TComboBox
        Left = 212
        Top = 38
        Width = 40
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 7
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        Items.Strings = (
          '周'
          '月')
      end
      object cboSetDay_E2: TComboBox
        Left = 254
        Top = 38
        Width = 64
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 8
        OnChange = cboSetDay_E2Change
        OnEnter = SetDayEnter
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
      end
      object seSetDay_E2: TSpinEdit
        Left = 320
        Top = 38
        Width = 26
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 9
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object lblDay_E: TLabel
        Left = 348
        Top = 42
        Caption = '天'
      end
    end
    object pnEdit: TPanel
      Left = 2
      Top = 46
      Width = 364
      Height = 40
      BevelOuter = bvNone
      TabOrder = 2
      Visible = False
      object edSetDate: TBitCheckBox
        Left = 6
        Top = 8
        Width = 82
        Height = 17
        Caption = '变动日期'
        TabOrder = 0
        OnClick = edSetDateClick
      end
      object lblRunDay: TLabel
        Left = 90
        Top = 10
        Caption = '=预定运行日'
      end
      object seSetDay1: TSpinEdit
        Left = 166
        Top = 6
        Width = 44
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 1
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object cboSetDay1: TComboBox
        Left = 212
        Top = 6
        Width = 40
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 2
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        Items.Strings = (
          '周'
          '月')
      end
      object cboSetDay2: TComboBox
        Left = 254
        Top = 6
        Width = 64
        Height = 21
        Style = csDropDownList
        Enabled = False
        TabOrder = 3
        OnChange = cboSetDay2Change
        OnEnter = SetDayEnter
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
      end
      object seSetDay2: TSpinEdit
        Left = 320
        Top = 6
        Width = 26
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 4
        Value = 0
        OnChange = SetDayChange
        OnEnter = SetDayEnter
        OnExit = SetDayExit
      end
      object lblDay: TLabel
        Left = 348
        Top = 10
        Caption = '天'
      end
    end
  end
  object btnOk: TBitBtn
    Left = 204
    Top = 178
    Width = 80
    Height = 25
    Caption = '确定'
    TabOrder = 2
    OnClick = btnOkClick
  end
  object btnCancel: TBitBtn
    Left = 296
    Top = 178
    Width = 80
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = 2
    TabOrder = 3
  end
end
