object frmEditsCondition: TEditsConditionForm
  Left = 0
  Top = 0
  Width = 420
  Height = 200
  Caption = '工单成本分析'
  Font.Height = -16
  object ed08: TKvBtnEdit
    Left = 120
    Top = 8
    Width = 85
    Height = 21
    Text = '60'
    Caption = '每页打印行数'
    LabelSpacing = 6
    ButtonSpacing = 3
    ButtonHint = '开窗查询'
    OnDialog = ed08Dialog
  end
  object cbo05: TKvComboBox
    Left = 120
    Top = 60
    Width = 120
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      '汇总'
      '明细')
    Caption = '分析模式'
    LabelPosition = lpAbove
  end
  object lblPrintDate: TDBLabel
    AutoSize = False
    Width = 52
    Height = 13
    Caption = '打印日期'
    AutoCaption = False
    Pos = psRight
    Gap = 6
    FocusControl = ed08
  end
  object lblMode: TDBLabel
    Caption = '模式'
    AutoCaption = False
    FocusControl = cbo05
  end
end
