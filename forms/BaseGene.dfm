inherited frmBaseGene: TfrmBaseGene
  Width = 509
  Height = 355
  BorderIcons = [biMaximize]
  Caption = '条件'
  OnClose = FormClose
  OnDestroy = FormDestroy
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnResize = FormResize
  object Panel1: TPanel
    Left = 0
    Top = 282
    Width = 501
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    object btnOk: TBitBtn
      Left = 316
      Top = 8
      Width = 80
      Height = 25
      Caption = '确定'
      TabOrder = 0
      OnClick = btnOkClick
    end
    object btnCancel: TBitBtn
      Left = 408
      Top = 8
      Width = 80
      Height = 25
      Cancel = True
      Caption = '取消'
      ModalResult = 2
      TabOrder = 1
      OnClick = btnCancelClick
    end
  end
  object pnlCondition: TPanel
    Left = 0
    Top = 0
    Width = 151
    Height = 282
    Align = alLeft
    BevelOuter = bvLowered
    TabOrder = 0
    object lblCondition: TLabel
      Left = 1
      Top = 1
      Width = 149
      Height = 17
      Align = alTop
      AutoSize = False
      Caption = ' 条件方案'
    end
    object ToolBar1: TToolBar
      Left = 1
      Top = 18
      Width = 149
      Height = 40
      Align = alTop
      ButtonWidth = 37
      ButtonHeight = 36
      Flat = True
      Images = ImageList2
      ShowCaptions = True
      object btnInsert: TToolButton
        Caption = '保存(&S)'
        ImageIndex = 0
        OnClick = btnInsertClick
      end
      object btnOpen: TToolButton
        Caption = '开启(&O)'
        ImageIndex = 1
        OnClick = btnOpenClick
      end
      object btnDelete: TToolButton
        Caption = '删除(&D)'
        ImageIndex = 2
        OnClick = btnDeleteClick
      end
      object ToolButton1: TToolButton
        DropdownMenu = mnList
        ImageIndex = 3
        Style = tbsDropDown
        OnClick = ToolButton1Click
      end
    end
    object lstCondition: TListView
      Left = 1
      Top = 58
      Width = 149
      Height = 223
      Align = alClient
      LargeImages = ImageList1
      SmallImages = ImageList1
      PopupMenu = muOperation
      SortType = stText
      TabOrder = 0
      ViewStyle = vsIcon
      OnDblClick = btnOpenClick
      OnEdited = lstConditionEdited
      OnKeyDown = lstConditionKeyDown
    end
  end
  object Splitter1: TSplitter
    Left = 151
    Top = 0
    Width = 3
    Height = 282
    Align = alLeft
  end
  object pgOption: TExtPageControl
    Left = 154
    Top = 0
    Width = 347
    Height = 282
    Align = alClient
    Hint = '请输入选项条件'
    TabOrder = 1
    OnChange = pgOptionChange
    OnChanging = pgOptionChanging
    object tsOption1: TTabSheet
      Caption = '基本选项'
    end
    object tsOption2: TTabSheet
      Caption = '系统选项'
      OnShow = tsOption2Show
      object lblToday: TDBLabel
        Left = 8
        Top = 12
        Caption = '制表日期'
        FocusControl = edPrintDate
      end
      object edPrintDate: TMaskEdit
        Left = 60
        Top = 8
        Width = 85
        Height = 21
        Hint = '[F2]日期快手'
        TabOrder = 0
      end
      object btnPrintDate: TF2Button
        Left = 147
        Top = 8
        Width = 21
        Height = 21
        Hint = '日期快手'
        GlyphIndex = 9
        F2Control = edPrintDate
      end
    end
  end
  object muOperation: TPopupMenu
    object miOpen: TMenuItem
      Caption = '开启(&O)'
      OnClick = btnOpenClick
    end
    object miDelete: TMenuItem
      Caption = '删除(&D)'
      OnClick = btnDeleteClick
    end
  end
  object mnList: TPopupMenu
    object miViewIcon: TMenuItem
      Caption = '大型图标(&G)'
      Checked = True
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewIconExecute
    end
    object miViewSmallIcon: TMenuItem
      Caption = '小型图标(&M)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewSmallIconExecute
    end
    object miViewList: TMenuItem
      Caption = '清单(&L)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewListExecute
    end
    object miViewReport: TMenuItem
      Caption = '详细信息(&D)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewReportExecute
    end
  end
  object ObjBroker: TSimpleObjectBroker
  end
  object MainMidas: TSocketConnection
    ObjectBroker = ObjBroker
    SupportCallbacks = False
  end
  object ClientDataSet1: TClientDataSet
    IndexDefs = <
      item
        Name = 'Index1'
        Fields = 'NCONDITION;CREATOR;PROGRAMME'
      end>
    IndexName = 'Index1'
    ProviderName = 'pvdConSave'
    RemoteServer = MainMidas
  end
  object ImageList1: TImageList
    Height = 18
    Width = 18
  end
  object ImageList2: TImageList
    Height = 24
    Width = 24
  end
end
