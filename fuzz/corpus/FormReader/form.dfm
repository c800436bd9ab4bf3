object frmFuzz: TFuzzForm
  Caption = '成本分析'#13#10'第二行' + 'more'
  Font.Height = -13
  Font.Style = [fsBold]
  object btnOk: TButton
    Left = $10
    OnClick = FuzzClick
  end
  object edName: TEdit
    Text = 'a'''
  end
end
