inherited frmBaseOpt: TfrmBaseOpt
  Caption = '选项'
  inherited Panel1: TPanel
    object btnSpd: TSpeedButton
      Left = 396
      Top = 8
      Width = 13
      Height = 25
      Caption = '▾'
      Visible = False
      OnClick = btnSpdClick
    end
    object btnPeriod: TSpeedButton
      Left = 8
      Top = 8
      Width = 80
      Height = 25
      AllowAllUp = True
      GroupIndex = 2
      Caption = '周期性'
      Hint = '周期性工作设置'
      OnClick = btnPeriodClick
    end
    object btnOK01: TBitBtn
      Left = 100
      Top = 8
      Width = 80
      Height = 25
      Caption = '确定'
      TabOrder = 2
      Visible = False
    end
    object btnOK02: TBitBtn
      Left = 190
      Top = 8
      Width = 80
      Height = 25
      Caption = '确定'
      TabOrder = 3
      Visible = False
      OnClick = btnOkClick
    end
  end
  inherited pgOption: TExtPageControl
    inherited tsOption2: TTabSheet
      object grpGenTime: TGroupBox
        Left = 8
        Top = 41
        Width = 220
        Height = 115
        Caption = '生成时间'
        TabOrder = 1
        object rdoRealTime: TRadioButton
          Left = 5
          Top = 12
          Width = 200
          Height = 17
          Caption = '实时生成信息'
          Hint = '信息需要立即生成'
          TabOrder = 0
          OnClick = rdoQueueClick
        end
        object rdoQueue: TRadioButton
          Left = 5
          Top = 28
          Width = 200
          Height = 17
          Caption = '放入工作队列'
          Checked = True
          Hint = '排入工作队列等候运行'
          TabOrder = 1
          OnClick = rdoQueueClick
        end
        object rdoExceptTime: TRadioButton
          Left = 5
          Top = 43
          Width = 200
          Height = 17
          Caption = '在下列时间生成信息'
          Hint = '按设置时间生成报表'
          TabOrder = 2
          OnClick = rdoExceptTimeClick
        end
        object pnlTime: TPanel
          Left = 15
          Top = 60
          Width = 200
          Height = 50
          BevelOuter = bvNone
          Enabled = False
          TabOrder = 3
          object lblHour: TLabel
            Left = 36
            Top = 32
            Caption = '时'
          end
          object lblMin: TLabel
            Left = 100
            Top = 32
            Caption = '分'
          end
          object lblSec: TLabel
            Left = 165
            Top = 32
            Caption = '秒'
          end
          object edDate: TMaskEdit
            Left = 1
            Top = 1
            Width = 85
            Height = 21
            Hint = '[F2]日期快手'
            TabOrder = 0
            OnEnter = edDateEnter
            OnExit = edDateExit
          end
          object btnDate: TF2Button
            Left = 88
            Top = 1
            Width = 21
            Height = 21
            Hint = '日期快手'
            GlyphIndex = 9
            F2Control = edDate
          end
          object edHour: TSpinEdit
            Left = 1
            Top = 27
            Width = 34
            Height = 22
            Hint = '时间: 时'
            MaxLength = 2
            MaxValue = 23
            MinValue = 0
            TabOrder = 1
            Value = 0
          end
          object edMin: TSpinEdit
            Left = 64
            Top = 27
            Width = 34
            Height = 22
            Hint = '时间: 分'
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 2
            Value = 0
          end
          object edSec: TSpinEdit
            Left = 130
            Top = 27
            Width = 34
            Height = 22
            Hint = '时间: 秒'
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 3
            Value = 0
          end
        end
      end
      object chkNotify: TCheckBox
        Left = 10
        Top = 162
        Width = 95
        Height = 17
        Caption = '完成后通知'
        TabOrder = 2
        OnClick = chkNotifyClick
      end
      object btnNotify: TF2Button
        Left = 108
        Top = 156
        Width = 23
        Height = 23
        AutoAlign = False
        Enabled = False
        Hint = '选择需要通知的用户'
        GlyphIndex = 39
        OnClick = btnNotifyClick
      end
    end
    object tsPeriodOption: TTabSheet
      Caption = '周期性设置'
      ImageIndex = 2
      TabVisible = False
      OnShow = tsPeriodOptionShow
      object lblPeriod1: TLabel
        Left = 12
        Top = 12
        Caption = '运行时间'
      end
      object sePeriodHour: TSpinEdit
        Left = 70
        Top = 8
        Width = 40
        Height = 22
        Hint = '时间: 时'
        MaxLength = 2
        MaxValue = 23
        MinValue = 0
        TabOrder = 0
        Value = 0
        OnChange = ScheduleChange
        OnExit = sePeriodHourExit
      end
      object lblPeriod2: TLabel
        Left = 112
        Top = 12
        Caption = '时'
      end
      object sePeriodMin: TSpinEdit
        Left = 130
        Top = 8
        Width = 40
        Height = 22
        Hint = '时间: 分'
        MaxLength = 2
        MaxValue = 59
        MinValue = 0
        TabOrder = 1
        Value = 0
        OnChange = ScheduleChange
        OnExit = sePeriodHourExit
      end
      object lblPeriod3: TLabel
        Left = 172
        Top = 12
        Caption = '分'
      end
      object gbCycleStyle: TGroupBox
        Left = 8
        Top = 34
        Width = 420
        Height = 100
        Caption = '循环模式'
        TabOrder = 2
        object rdoEveryday: TRadioButton
          Left = 10
          Top = 16
          Width = 90
          Height = 17
          Caption = '每天'
          Checked = True
          TabOrder = 0
          OnClick = rdoEverydayClick
        end
        object rdoEveryWeek: TRadioButton
          Left = 10
          Top = 36
          Width = 90
          Height = 17
          Caption = '每周'
          TabOrder = 1
          OnClick = rdoEveryWeekClick
        end
        object rdoEveryMonth: TRadioButton
          Left = 10
          Top = 56
          Width = 90
          Height = 17
          Caption = '每月'
          TabOrder = 2
          OnClick = rdoEveryMonthClick
        end
        object rbEveryHour: TRadioButton
          Left = 10
          Top = 76
          Width = 90
          Height = 17
          Caption = '每小时'
          TabOrder = 3
          OnClick = rbEveryHourClick
        end
        object pnDay: TPanel
          Left = 110
          Top = 13
          Width = 240
          Height = 56
          BevelOuter = bvNone
          TabOrder = 4
          object lblPeriod4: TLabel
            Left = 4
            Top = 8
            Caption = '每'
          end
          object meDay: TSpinEdit
            Left = 24
            Top = 4
            Width = 50
            Height = 22
            MaxLength = 3
            MaxValue = 999
            MinValue = 1
            TabOrder = 0
            Value = 1
            OnChange = ScheduleChange
            OnExit = meDayExit
          end
          object lblPeriod5: TLabel
            Left = 78
            Top = 8
            Caption = '天'
          end
        end
        object pnWeek: TPanel
          Left = 110
          Top = 13
          Width = 240
          Height = 56
          BevelOuter = bvNone
          TabOrder = 5
          Visible = False
          object lblPeriod6: TLabel
            Left = 4
            Top = 8
            Caption = ' 重复于每'
          end
          object meWeek: TSpinEdit
            Left = 64
            Top = 4
            Width = 44
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 0
            Value = 1
            OnChange = ScheduleChange
            OnExit = meDayExit
          end
          object lblPeriod7: TLabel
            Left = 112
            Top = 8
            Caption = '周的'
          end
          object cboDayofWeek: TComboBox
            Left = 144
            Top = 4
            Width = 80
            Height = 21
            Style = csDropDownList
            TabOrder = 1
            OnChange = ScheduleChange
            Items.Strings = (
              '星期日'
              '星期一'
              '星期二'
              '星期三'
              '星期四'
              '星期五'
              '星期六')
          end
        end
        object pnMonth: TPanel
          Left = 110
          Top = 13
          Width = 300
          Height = 56
          BevelOuter = bvNone
          TabOrder = 6
          Visible = False
          object rdomonth_1: TRadioButton
            Left = 2
            Top = 6
            Width = 36
            Height = 17
            Caption = '每'
            Checked = True
            TabOrder = 0
            OnClick = rdomonth_1Click
          end
          object meMonth_M1: TSpinEdit
            Left = 40
            Top = 4
            Width = 40
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 1
            Value = 1
            OnChange = ScheduleChange
            OnExit = meDayExit
          end
          object lblPeriod8: TLabel
            Left = 84
            Top = 8
            Caption = '个月的'
          end
          object meMonth_D: TSpinEdit
            Left = 130
            Top = 4
            Width = 40
            Height = 22
            MaxLength = 2
            MaxValue = 31
            MinValue = 1
            TabOrder = 2
            Value = 1
            OnChange = ScheduleChange
            OnExit = meMonth_DExit
          end
          object lblPeriod9: TLabel
            Left = 174
            Top = 8
            Caption = '日'
          end
          object rdomonth_2: TRadioButton
            Left = 2
            Top = 32
            Width = 36
            Height = 17
            Caption = '每'
            TabOrder = 3
            OnClick = rdomonth_2Click
          end
          object meMonth_M2: TSpinEdit
            Left = 40
            Top = 30
            Width = 40
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 4
            Value = 1
            OnChange = ScheduleChange
            OnExit = meDayExit
          end
          object lblPeriod10: TLabel
            Left = 84
            Top = 34
            Caption = '个月的'
          end
          object cbo1Month_M2: TComboBox
            Left = 130
            Top = 30
            Width = 72
            Height = 21
            Style = csDropDownList
            TabOrder = 5
            OnChange = ScheduleChange
            Items.Strings = (
              '第 1 个'
              '第 2 个'
              '第 3 个'
              '第 4 个'
              '最后')
          end
          object cbo2Month_M2: TComboBox
            Left = 206
            Top = 30
            Width = 84
            Height = 21
            Style = csDropDownList
            TabOrder = 6
            OnChange = ScheduleChange
            Items.Strings = (
              '星期日'
              '星期一'
              '星期二'
              '星期三'
              '星期四'
              '星期五'
              '星期六')
          end
        end
        object pnEveryHour: TPanel
          Left = 103
          Top = 70
          Width = 250
          Height = 26
          BevelOuter = bvNone
          TabOrder = 7
          Visible = False
          object lblEveryHour: TLabel
            Left = 4
            Top = 6
            Caption = '每隔'
          end
          object edEveryHour: TEdit
            Left = 34
            Top = 2
            Width = 50
            Height = 21
            MaxLength = 6
            TabOrder = 0
            Text = '1'
            OnChange = ScheduleChange
            OnExit = edEveryHourExit
            OnKeyPress = edEveryHourKeyPress
          end
          object lblEveryHourEx: TLabel
            Left = 88
            Top = 6
            Caption = '小时处理一次数据'
          end
        end
      end
      object gbCycleRang: TGroupBox
        Left = 8
        Top = 138
        Width = 420
        Height = 88
        Caption = '循环范围'
        TabOrder = 3
        object lblPeriod11: TLabel
          Left = 10
          Top = 20
          Caption = '开始日期'
        end
        object meStartDate: TMaskEdit
          Left = 66
          Top = 16
          Width = 85
          Height = 21
          Hint = '[F2]日期快手'
          TabOrder = 0
          OnChange = ScheduleChange
        end
        object btnStartDate: TF2Button
          Left = 153
          Top = 16
          Width = 21
          Height = 21
          Hint = '日期快手'
          GlyphIndex = 9
          F2Control = meStartDate
        end
        object rbCycleRang_1: TRadioButton
          Left = 190
          Top = 18
          Width = 160
          Height = 17
          Caption = '没有退出日期'
          Checked = True
          TabOrder = 1
          OnClick = rbCycleRang_1Click
        end
        object rbCycleRang_2: TRadioButton
          Left = 10
          Top = 42
          Width = 60
          Height = 17
          Caption = '在反复'
          TabOrder = 2
          OnClick = rbCycleRang_2Click
        end
        object meCycleRang_2: TSpinEdit
          Left = 72
          Top = 40
          Width = 50
          Height = 22
          MaxLength = 3
          MaxValue = 999
          MinValue = 1
          TabOrder = 3
          Value = 1
          OnChange = meCycleRang_2Change
          OnExit = meDayExit
        end
        object lblPeriod12: TLabel
          Left = 126
          Top = 44
          Caption = '次后退出'
        end
        object rbCycleRang_3: TRadioButton
          Left = 10
          Top = 66
          Width = 76
          Height = 17
          Caption = '退出日期'
          TabOrder = 4
          OnClick = rbCycleRang_3Click
        end
        object meEndDate: TMaskEdit
          Left = 88
          Top = 64
          Width = 85
          Height = 21
          Hint = '[F2]日期快手'
          TabOrder = 5
          OnChange = meEndDateChange
          OnExit = meEndDateExit
        end
        object btnEndDate: TF2Button
          Left = 175
          Top = 64
          Width = 21
          Height = 21
          Hint = '日期快手'
          GlyphIndex = 9
          F2Control = meEndDate
        end
      end
      object gbDynamicFields: TGroupBox
        Left = 8
        Top = 230
        Width = 420
        Height = 104
        Caption = '变动字段'
        TabOrder = 4
        object lblPeriod13: TLabel
          Left = 8
          Top = 20
          Caption = '   条件:'
        end
        object cbocondition: TComboBox
          Left = 66
          Top = 16
          Width = 200
          Height = 21
          Style = csDropDownList
          TabOrder = 0
          OnChange = cboconditionChange
        end
        object pnSp: TPanel
          Left = 2
          Top = 40
          Width = 416
          Height = 60
          BevelOuter = bvNone
          TabOrder = 1
          object spChangeDate_B: TBitCheckBox
            Left = 4
            Top = 6
            Width = 100
            Height = 17
            Caption = '变动起始日期'
            TabOrder = 0
            OnClick = spChangeDate_BClick
          end
          object lblPeriod17: TLabel
            Left = 106
            Top = 8
            Caption = '=预定运行日'
          end
          object seDay_B1: TSpinEdit
            Left = 184
            Top = 4
            Width = 44
            Height = 22
            Enabled = False
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay_B1: TComboBox
            Left = 230
            Top = 4
            Width = 46
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 2
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            Items.Strings = (
              '周'
              '月')
          end
          object cboDay_B2: TComboBox
            Left = 278
            Top = 4
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 3
            OnChange = cboDay_B2Change
            OnEnter = seDay_B1Enter
            Items.Strings = (
              '加/减'
              '第一天'
              '最后一天')
          end
          object seDay_B2: TSpinEdit
            Left = 356
            Top = 4
            Width = 46
            Height = 22
            Enabled = False
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object lblPeriod18: TLabel
            Left = 404
            Top = 8
            Caption = '天'
          end
          object spChangeDate_E: TBitCheckBox
            Left = 4
            Top = 34
            Width = 100
            Height = 17
            Caption = '变动截止日期'
            TabOrder = 5
            OnClick = spChangeDate_EClick
          end
          object lblPeriod19: TLabel
            Left = 106
            Top = 36
            Caption = '=预定运行日'
          end
          object seDay_E1: TSpinEdit
            Left = 184
            Top = 32
            Width = 44
            Height = 22
            Enabled = False
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 6
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay_E1: TComboBox
            Left = 230
            Top = 32
            Width = 46
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 7
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            Items.Strings = (
              '周'
              '月')
          end
          object cboDay_E2: TComboBox
            Left = 278
            Top = 32
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 8
            OnChange = cboDay_E2Change
            OnEnter = seDay_B1Enter
            Items.Strings = (
              '加/减'
              '第一天'
              '最后一天')
          end
          object seDay_E2: TSpinEdit
            Left = 356
            Top = 32
            Width = 46
            Height = 22
            Enabled = False
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 9
            Value = 0
            OnChange = seDay_B1Change
            OnEnter = seDay_B1Enter
            OnExit = seDay_B1Exit
          end
          object lblPeriod20: TLabel
            Left = 404
            Top = 36
            Caption = '天'
          end
        end
        object pnEdit: TPanel
          Left = 2
          Top = 40
          Width = 416
          Height = 32
          BevelOuter = bvNone
          TabOrder = 2
          Visible = False
          object edChangeDate: TBitCheckBox
            Left = 4
            Top = 6
            Width = 100
            Height = 17
            Caption = '变动日期'
            TabOrder = 0
            OnClick = edChangeDateClick
          end
          object lblPeriod15: TLabel
            Left = 106
            Top = 8
            Caption = '=预定运行日'
          end
          object seDay1: TSpinEdit
            Left = 184
            Top = 4
            Width = 44
            Height = 22
            Enabled = False
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            OnChange = seDay1Change
            OnEnter = seDay1Enter
            OnExit = seDay_B1Exit
          end
          object cboDay1: TComboBox
            Left = 230
            Top = 4
            Width = 46
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 2
            OnChange = seDay1Change
            OnEnter = seDay1Enter
            Items.Strings = (
              '周'
              '月')
          end
          object cboDay2: TComboBox
            Left = 278
            Top = 4
            Width = 76
            Height = 21
            Style = csDropDownList
            Enabled = False
            TabOrder = 3
            OnChange = cboDay2Change
            OnEnter = seDay1Enter
            Items.Strings = (
              '加/减'
              '第一天'
              '最后一天')
          end
          object seDay2: TSpinEdit
            Left = 356
            Top = 4
            Width = 46
            Height = 22
            Enabled = False
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            OnChange = seDay1Change
            OnEnter = seDay1Enter
            OnExit = seDay_B1Exit
          end
          object lblPeriod16: TLabel
            Left = 404
            Top = 8
            Caption = '天'
          end
        end
      end
      object gbRunPreview: TGroupBox
        Left = 8
        Top = 338
        Width = 420
        Height = 110
        Caption = '接下来的运行'
        TabOrder = 5
        object lstRunPreview: TListBox
          Left = 6
          Top = 18
          Width = 408
          Height = 86
          TabStop = False
          TabOrder = 0
        end
      end
    end
  end
  object pmOKExit: TPopupMenu
    object miOKExit: TMenuItem
      Caption = '处理后直接退出作业(&C)'
      OnClick = miOKExitClick
    end
    object miOKNoExit: TMenuItem
      Caption = '处理后并不退出作业(&B)'
      OnClick = miOKNoExitClick
    end
  end
end
