inherited frmWKOR52: TfrmWKOR52
  Caption = '工单成本分析表'
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object sp01: TSelectPanel
        Left = 37
        Top = 10
        Width = 260
        Height = 55
        Caption = '选择成本年月'
        TabOrder = 0
        Style = sp_Range
        ValueType = vt_Date
        GlyphIndex = 9
        UserChoice = True
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        HintWord = '区间选择'
        DateSign = '/'
        ColumnsAutoSize = True
        CanOpenWin = True
        ShowColumnHeader = False
        UseDiscard = False
        UseVertical = False
        HideSelection = False
        OtherHeight = 110
        OtherWidth = 200
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]日期快手'
          '日期快手'
          '[F2]日期快手'
          '日期快手'
          '多选-己选择的信息'
          '多选-信息开窗'
          '多选-删除一笔信息'
          '多选-删除己选信息')
      end
      object sp02: TSelectPanel
        Left = 37
        Top = 74
        Width = 260
        Height = 55
        Caption = '选择工单业务日期'
        TabOrder = 1
        Style = sp_Range
        ValueType = vt_Date
        GlyphIndex = 9
        UserChoice = True
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        HintWord = '区间选择'
        DateSign = '/'
        ColumnsAutoSize = True
        CanOpenWin = True
        ShowColumnHeader = False
        UseDiscard = False
        UseVertical = False
        HideSelection = False
        OtherHeight = 110
        OtherWidth = 200
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]日期快手'
          '日期快手'
          '[F2]日期快手'
          '日期快手'
          '多选-己选择的信息'
          '多选-信息开窗'
          '多选-删除一笔信息'
          '多选-删除己选信息')
      end
      object sp03: TSelectPanel
        Left = 39
        Top = 144
        Width = 178
        Height = 116
        Caption = '选择品号'
        TabOrder = 2
        Style = sp_UserChoice
        ValueType = vt_String
        GlyphIndex = 68
        UserChoice = False
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        HintWord = '区间选择'
        DateSign = '/'
        ColumnsAutoSize = True
        CanOpenWin = True
        ShowColumnHeader = False
        UseDiscard = False
        UseVertical = False
        HideSelection = False
        OtherHeight = 64
        OtherWidth = 353
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]品号信息查询'
          '品号信息查询'
          '[F2]品号信息查询'
          '品号信息查询'
          '[F2]品号信息查询'
          '品号信息查询'
          '多选-删除一笔信息'
          '多选-删除己选信息')
      end
      object sp04: TSelectPanel
        Left = 239
        Top = 144
        Width = 178
        Height = 116
        Caption = '选择工单'
        TabOrder = 3
        Style = sp_UserChoice
        ValueType = vt_String
        GlyphIndex = 8
        UserChoice = False
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        HintWord = '区间选择'
        DateSign = '/'
        ColumnsAutoSize = True
        CanOpenWin = True
        ShowColumnHeader = False
        UseDiscard = False
        UseVertical = False
        HideSelection = False
        OtherHeight = 64
        OtherWidth = 353
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]工单信息查询'
          '工单信息查询'
          '[F2]工单信息查询'
          '工单信息查询'
          '[F2]工单信息查询'
          '工单信息查询'
          '多选-删除一笔信息'
          '多选-删除己选信息')
      end
    end
    object AdvanceChoice: TTabSheet
      Caption = '高级选项'
      ImageIndex = 3
      PageIndex = 1
      object cbo05: TKvComboBox
        Left = 113
        Top = 32
        Width = 97
        Height = 21
        Caption = '分析模式'
        LabelPosition = lpLeft
        Style = csDropDownList
        TabOrder = 0
        Items.Strings = (
          '1.汇总'
          '2.明细')
      end
      object chk06: TCheckBox
        Left = 56
        Top = 73
        Width = 240
        Height = 17
        Caption = '对比分析 - 标准成本'
        Checked = True
        TabOrder = 1
      end
      object chk07: TCheckBox
        Left = 56
        Top = 112
        Width = 280
        Height = 17
        Caption = '报废、破坏数量纳入单位成本计算'
        TabOrder = 2
      end
      object ed08: TKvBtnEdit
        Left = 141
        Top = 158
        Width = 33
        Height = 21
        Caption = '每页打印行数'
        LabelPosition = lpLeft
        GlyphIndex = 89
        Hint = '[F2]字型设置开窗'
        TabOrder = 3
      end
      object lbl08c: TLabel
        Left = 198
        Top = 161
        Caption = '(建议使用开窗缺省值)'
      end
    end
  end
end
