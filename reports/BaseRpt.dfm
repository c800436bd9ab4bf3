inherited frmBaseRpt: TfrmBaseRpt
  Caption = '报表'
  inherited Panel1: TPanel
    inherited btnOk: TBitBtn
      Left = 390
      Caption = '后台处理'
      Hint = '后台处理'
    end
    inherited btnCancel: TBitBtn
      Left = 492
    end
    object btnWebDesign: TBitBtn
      Left = 103
      Top = 8
      Width = 80
      Height = 25
      Caption = 'web报表'
      Hint = 'web报表'
      TabOrder = 4
      OnClick = btnWebDesignClick
    end
    object btnDesign: TBitBtn
      Left = 188
      Top = 8
      Width = 80
      Height = 25
      Caption = '设计报表'
      Hint = '设计报表'
      TabOrder = 5
      OnClick = btnDesignClick
    end
    object btnQuery: TBitBtn
      Left = 273
      Top = 8
      Width = 80
      Height = 25
      Caption = '直接查询'
      Hint = '直接查询'
      TabOrder = 6
      OnClick = btnQueryClick
    end
  end
  inherited pgOption: TExtPageControl
    inherited tsOption2: TTabSheet
      object lblDateType: TDBLabel
        Left = 224
        Top = 9
        Caption = '日期类型'
        FocusControl = cboDateType
      end
      object cboDateType: TComboBox
        Left = 280
        Top = 5
        Width = 145
        Height = 21
        Style = csDropDownList
        TabOrder = 3
        Items.Strings = (
          '公历 YYYYMMDD'
          '公历 MMDDYYYY'
          '公历 DDMMYYYY'
          '民国年 YYMMDD'
          '民国年 YYYMMDD')
      end
      object grpGenType: TGroupBox
        Left = 242
        Top = 31
        Width = 146
        Height = 62
        Caption = '报表生成选项'
        Hint = '信息生成的类型'
        TabOrder = 4
        object chkView: TCheckBox
          Left = 8
          Top = 14
          Width = 130
          Height = 15
          Caption = '生成报表'
          Checked = True
          Hint = '生成报表档'
          TabOrder = 0
          OnClick = chkViewClick
        end
        object chkHTML: TCheckBox
          Left = 8
          Top = 29
          Width = 130
          Height = 15
          Caption = '可供网页浏览'
          Hint = '直接生成HTML'
          TabOrder = 1
          OnClick = chkViewClick
        end
        object chkDirectPrint: TCheckBox
          Left = 8
          Top = 44
          Width = 130
          Height = 15
          Caption = '直接打印'
          Enabled = False
          TabOrder = 2
          OnClick = chkViewClick
        end
      end
      object grpNote: TGroupBox
        Left = 8
        Top = 152
        Width = 420
        Height = 99
        Caption = '页脚'
        TabOrder = 5
        object lblNoteID: TDBLabel
          Left = 8
          Top = 20
          Caption = '编号'
          FocusControl = edNoteID
        end
        object edNoteID: TEdit
          Left = 48
          Top = 16
          Width = 65
          Height = 21
          Hint = '[F2]页脚信息查询'
          MaxLength = 6
          TabOrder = 0
          OnEnter = edNoteIDEnter
          OnExit = edNoteIDExit
        end
        object btnNote: TF2Button
          Left = 115
          Top = 16
          Width = 21
          Height = 21
          Hint = '页脚信息查询'
          GlyphIndex = 81
        end
        object lblNote1: TDBLabel
          Left = 8
          Top = 39
          Caption = '页脚一'
          FocusControl = edNote1
        end
        object edNote1: TEdit
          Left = 48
          Top = 35
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 1
        end
        object lblNote2: TDBLabel
          Left = 8
          Top = 58
          Caption = '页脚二'
          FocusControl = edNote2
        end
        object edNote2: TEdit
          Left = 48
          Top = 54
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 2
        end
        object lblNote3: TDBLabel
          Left = 8
          Top = 77
          Caption = '页脚三'
          FocusControl = edNote3
        end
        object edNote3: TEdit
          Left = 48
          Top = 73
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 3
        end
        object chkNoteEPPrint: TCheckBox
          Left = 180
          Top = 18
          Width = 200
          Height = 17
          Caption = '每页打印页脚'
          TabOrder = 4
        end
      end
      object grpSignIn: TGroupBox
        Left = 8
        Top = 256
        Width = 420
        Height = 99
        Caption = '签核'
        TabOrder = 6
        object lblSignInID: TDBLabel
          Left = 8
          Top = 20
          Caption = '编号'
          FocusControl = edSignInID
        end
        object edSignInID: TEdit
          Left = 48
          Top = 16
          Width = 65
          Height = 21
          Hint = '[F2]签核信息查询'
          MaxLength = 6
          TabOrder = 0
          OnEnter = edNoteIDEnter
          OnExit = edSignInIDExit
        end
        object btnSignIn: TF2Button
          Left = 115
          Top = 16
          Width = 21
          Height = 21
          Hint = '签核信息查询'
          GlyphIndex = 81
        end
        object lblSignIn1: TDBLabel
          Left = 8
          Top = 39
          Caption = '签核一'
          FocusControl = edSignIn1
        end
        object edSignIn1: TEdit
          Left = 48
          Top = 35
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 1
        end
        object lblSignIn2: TDBLabel
          Left = 8
          Top = 58
          Caption = '签核二'
          FocusControl = edSignIn2
        end
        object edSignIn2: TEdit
          Left = 48
          Top = 54
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 2
        end
        object lblSignIn3: TDBLabel
          Left = 8
          Top = 77
          Caption = '签核三'
          FocusControl = edSignIn3
        end
        object edSignIn3: TEdit
          Left = 48
          Top = 73
          Width = 365
          Height = 19
          MaxLength = 255
          TabOrder = 3
        end
        object chkSignInEPPrint: TCheckBox
          Left = 180
          Top = 18
          Width = 200
          Height = 17
          Caption = '每页打印签核'
          TabOrder = 4
        end
      end
    end
  end
end
