object KVForm: TKVForm
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  Position = poScreenCenter
  Scaled = False
  ShowHint = True
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object KvConverter: TCodeConverter
    DesignType = dtClient
  end
  object LangController: TKvLangController
    DesignType = dtClient
  end
end
