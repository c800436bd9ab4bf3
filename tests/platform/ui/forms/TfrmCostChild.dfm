inherited frmCostChild: TfrmCostChild
  Caption = '工单成本分析条件'
  OnResize = FormResize
  inherited grpName: TGroupBox
    inherited edName: TEdit
      Text = '默认名称'
    end
  end
  object grpKind: TGroupBox
    Left = 8
    Top = 100
    Width = 404
    Height = 110
    Caption = '分析方式'
    TabOrder = 3
    OnEnter = ControlEnter
    OnExit = ControlExit
    object rbSummary: TRadioButton
      Left = 8
      Top = 24
      Width = 100
      Caption = '汇总分析'
      Checked = True
      TabOrder = 0
      OnClick = rbClick
    end
    object rbDetail: TRadioButton
      Left = 120
      Top = 24
      Width = 100
      Caption = '明细分析'
      TabOrder = 1
      OnClick = rbClick
      OnEnter = ControlEnter
      OnExit = ControlExit
    end
    object cboStyle: TComboBox
      Left = 8
      Top = 52
      Width = 145
      Style = csDropDownList
      ItemIndex = 1
      Items.Strings = (
        '甲类'
        '乙类'
        '丙类')
      TabOrder = 2
      OnChange = cboStyleChange
    end
    object chkScrap: TCheckBox
      Left = 8
      Top = 82
      Width = 200
      Caption = '报废数量计入单位成本'
      Checked = True
      TabOrder = 3
      OnClick = chkScrapClick
    end
  end
end
