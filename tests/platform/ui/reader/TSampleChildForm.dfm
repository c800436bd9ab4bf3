inherited frmSampleChild: TSampleChildForm
  Caption = '成本分析'#13#10'第二行 ''引号''' +
    ' 续'
  inherited pnlTop: TWidget
    inherited btnOk: TWidget
      Caption = '查询'
      Accel = 'Q'
      FocusControl = edName
    end
    object edName: TWidget
      Left = -8
      Ratio = 1.5
      Visible = False
      Color = $00C0FFFF
      Font.Style = [fsBold, fsItalic]
      Items.Strings = (
        '甲'
        'b c')
      Panels = <
        item
          Text = '面板'
          Width = 120
        end
        item
        end>
      Glyph.Data = {
        0A0B0C
        FF00}
      OnClick = edNameClick
    end
  end
end
