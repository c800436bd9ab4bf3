inherited frmKVDialog: TfrmKVDialog
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  ClientWidth = 394
  ClientHeight = 322
  Font.Name = '宋体'
  KeyPreview = True
  OnKeyDown = FormKeyDown
end
