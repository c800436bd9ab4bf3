inherited frmRunningWinC: TfrmRunningWinC
  Width = 158
  Height = 51
  BorderIcons = []
  BorderStyle = bsNone
  Caption = '报表开启中，请稍候...'
  Color = clAqua
  Position = poOwnerFormCenter
  OnHide = FormHide
  object Label1: TLabel
    Left = 48
    Top = 18
    Caption = '报表开启中，请稍候...'
    Font.Color = clRed
    Font.Height = -12
    Font.Name = '宋体'
    ParentFont = False
  end
  object Animate1: TAnimate
    Left = 4
    Top = 4
    Width = 40
    Height = 43
    CommonAVI = aviFindFile
  end
end
