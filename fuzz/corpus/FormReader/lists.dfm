object f: TForm
  object lst: TListBox
    Items.Strings = (
      'a'
      'b')
  end
  object sp: TSelectPanel
    Style = sp_Discrete
    ColumnCaptions.Strings = ('c1' 'c2')
  end
end
