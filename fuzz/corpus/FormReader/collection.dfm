object f: TFuzzForm
  object sb: TStatusBar
    Panels = <
      item
        Width = 50
      end>
  end
  object mem: TMemo
    Lines.Strings = (
      'x' +
        'y')
  end
end
