inherited frmNotify: TfrmNotify
  Width = 539
  Height = 234
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = '被通知人'
  object grReceive: TStringAlignGrid
    Left = 4
    Top = 4
    Width = 523
    Height = 160
    ColCount = 8
    FixedCols = 0
    RowCount = 2
    DefaultRowHeight = 18
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing, goEditing, goAlwaysShowEditor]
    ShowHint = True
    TabOrder = 0
    OnKeyDown = grReceiveKeyDown
    OnShowHintCell = grReceiveShowHintCell
    OnEditButtonClick = grReceiveEditButtonClick
  end
  object me01: TMemo
    Left = 40
    Top = 172
    Width = 57
    Height = 25
    Lines.Strings = (
      '1.系统用户'
      '5.Portal用户')
    TabOrder = 3
    Visible = False
  end
  object me04: TMemo
    Left = 104
    Top = 172
    Width = 57
    Height = 25
    Lines.Strings = (
      '[F2]系统用户开窗')
    TabOrder = 4
    Visible = False
  end
  object BitBtn1: TBitBtn
    Left = 356
    Top = 172
    Width = 80
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = BitBtn1Click
  end
  object BitBtn2: TBitBtn
    Left = 446
    Top = 172
    Width = 80
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = 2
    TabOrder = 2
  end
end
