inherited frmWKOR52: TfrmModuleTest
  OnHide = FormHide
end
