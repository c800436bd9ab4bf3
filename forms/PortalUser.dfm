inherited frmPortalUser: TfrmPortalUser
  ClientWidth = 359
  ClientHeight = 426
  OnCloseQuery = FormCloseQuery
  object grUser: TStringAlignGrid
    Left = 8
    Top = 8
    Width = 343
    Height = 374
    ColCount = 2
    FixedCols = 0
    RowCount = 2
    DefaultRowHeight = 18
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goRowSelect]
    TabOrder = 0
  end
  object BitBtn1: TBitBtn
    Left = 184
    Top = 392
    Width = 80
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object BitBtn2: TBitBtn
    Left = 271
    Top = 392
    Width = 80
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = 2
    TabOrder = 2
  end
end
