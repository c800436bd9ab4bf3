// The demo installation's fixed rows: program, messages, company, parameters, users, rights,
// phrases, sites and settings; footer and sign-off texts of the company.
#include "erp/db/Database.h"
#include "erp/db/DemoData_p.h"
#include "erp/db/Passwords.h"
#include "platform/os/StrUtils.h"

#include <tuple>

namespace kv::erpdb::demo {

namespace {

const char* const CompanyName = "示范精密电器有限公司";

// Every message the program shows, in Simplified Chinese, Traditional Chinese and English.
struct TMessageText {
    const char* Kind;
    const char* Number;
    const char* Chs;
    const char* Cht;
    const char* Eng;
};

const TMessageText MessageTexts[] = {
    {"E", "000001", "%s不存在，请重新输入！", "%s不存在，請重新輸入！", "%s does not exist. Please enter it again."},
    {"E", "000005", "日期或年月不正确，请重新输入！%s", "日期或年月不正確，請重新輸入！%s", "The date or year-month is not valid. %s"},
    {"E", "000006", "无法连接报表应用服务器，请检查服务器设置！", "無法連接報表應用伺服器，請檢查伺服器設定！", "Cannot connect to the report application server. Check the server settings."},
    {"E", "000013", "作业提交失败！原因：%s", "作業提交失敗！原因：%s", "The job was not accepted. Reason: %s"},
    {"E", "000015", "读取客户端注册信息失败，请重新安装客户端！", "讀取用戶端註冊資訊失敗，請重新安裝用戶端！", "The client registry settings cannot be read. Please reinstall the client."},
    {"E", "000016", "客户端配置中未设置应用服务器！", "用戶端設定中未設置應用伺服器！", "No application server is configured for this client."},
    {"E", "000030", "组合条件信息时发生错误！%s", "組合條件資訊時發生錯誤！%s", "The report conditions could not be assembled. %s"},
    {"E", "000036", "程序代号与窗体不符，无法开启！", "程式代號與表單不符，無法開啟！", "The program code does not match this form. It cannot be opened."},
    {"E", "000037", "必要字段不可空白！", "必要欄位不可空白！", "A required field is empty."},
    {"E", "000038", "调用参数不足，无法开启作业！", "呼叫參數不足，無法開啟作業！", "Too few start parameters. The program cannot be opened."},
    {"E", "100082", "%s不可早于%s！", "%s不可早於%s！", "%s cannot be earlier than %s."},
    {"W", "000002", "%s的数组大小错误：应为 %s，实际为 %s！", "%s的陣列大小錯誤：應為 %s，實際為 %s！", "%s: wrong array size (expected %s, found %s)."},
    {"W", "000003", "%s共 %s 项，第 %s 项为空！", "%s共 %s 項，第 %s 項為空！", "%s: of %s entries, entry %s is empty."},
    {"W", "000004", "%s不存在，请确认！", "%s不存在，請確認！", "%s does not exist. Please check."},
    {"W", "000014", "运行请求指定的控件不存在或不能赋值！", "執行請求指定的控制項不存在或不能賦值！", "The run request names a control that does not exist or holds no value."},
    {"I", "000003", "没有可组合的条件信息！", "沒有可組合的條件資訊！", "There are no conditions to submit."},
    {"I", "000004", "作业已提交，作业编号：%s", "作業已提交，作業編號：%s", "The job has been submitted. Job number: %s"},
    {"I", "000005", "报表生成选项至少要选择一项！", "報表產生選項至少要選擇一項！", "Choose at least one report generation option."},
    {"I", "000008", "输入的资料", "輸入的資料", "The value entered"},
    {"I", "000009", "请检查指定生成时间的日期", "請檢查指定產生時間的日期", "Please check the date"},
    {"I", "000010", "与时、分、秒。", "與時、分、秒。", " and the time of the scheduled run."},
    {"I", "000011", "请检查各条件的设置。", "請檢查各條件的設定。", "Please check the condition settings."},
    {"R", "100235", "页脚编号", "頁尾編號", "The footer number"},
    {"R", "100236", "签核编号", "簽核編號", "The sign-off number"},
    {"R", "200235", "方案内容无法载入，可能已与当前画面不符！", "方案內容無法載入，可能已與目前畫面不符！", "The saved plan cannot be applied. It may no longer match this screen."},
};

struct TParameter {
    const char* Name;
    const char* Value;
    const char* Description;
};

const TParameter Parameters[] = {
    {"Sys001", "1", "日期格式"},
    {"Sys002", "/", "日期分隔符"},
    {"KVC002", CompanyName, "公司全称"},
    {"SYS007", "产品大类", "品号分类方式一名称"},
    {"SYS008", "产品系列", "品号分类方式二名称"},
    {"SYS009", "材质", "品号分类方式三名称"},
    {"SYS010", "", "品号分类方式四名称"},
    {"SYS026", "2", "日期类型（2 不用民国年）"},
    {"SYS181", "Y", "启用web报表"},
    {"COS001", "50", "在制品约当完工百分比"},
    {"COS002", "2", "金额小数位数"},
    {"COS003", "4", "单位成本小数位数"},
};

// A demo user's row in KVCMA and its one "*" rights row.
struct TUserRow {
    const char* Code;
    const char* Name;
    const char* Mobile;
    const char* Mail;
    const char* Centre;
    const char* Group;
    const char* Administrator;
    const char* Restriction;
    const char* Rights;
};

const TUserRow Users[] = {
    {"ADMIN", "系统管理员", "13800000001", "admin@example.com", "", "ADM", "Y", "", "YYYYYYYYYY"},
    {"COST01", "成本会计", "13800000002", "cost@example.com", "", "FIN", "N", "", "YNNNYYYNYY"},
    {"PROD01", "生产主管", "13800000003", "prod@example.com", "W04", "MFG", "N", "WC", "YNNNYNNNYN"},
};

TValues Texts(std::initializer_list<const char*> texts)
{
    TValues values;
    for (const char* text : texts)
        values.push_back(SqlText(text));
    return values;
}

std::vector<TValues> MessageRows()
{
    std::vector<TValues> rows;
    for (const TMessageText& message : MessageTexts) {
        rows.push_back(Texts({message.Kind, message.Number, "CHS", message.Chs}));
        rows.push_back(Texts({message.Kind, message.Number, "CHT", message.Cht}));
        rows.push_back(Texts({message.Kind, message.Number, "ENG", message.Eng}));
    }
    return rows;
}

std::vector<TValues> PasswordRows(std::uint64_t seed)
{
    TRandomStream random(seed, "KVCPW");
    std::vector<TValues> rows;
    for (const TUserRow& user : Users) {
        TPasswordSalt salt{};
        for (std::size_t i = 0; i < salt.size(); i += 8) {
            const std::uint64_t bits = random.Next();
            for (std::size_t j = 0; j < 8; ++j)
                salt[i + j] = static_cast<unsigned char>(bits >> (8 * j));
        }
        rows.push_back({SqlText(user.Code), SqlText(HashPasswordWithSalt(LowerCase(user.Code), salt))});
    }
    return rows;
}

} // namespace

std::vector<TTableRows> MakeSystemRows(std::uint64_t seed)
{
    std::vector<TTableRows> tables;
    tables.push_back({"ADMMB", {Texts({"WKOR52", "工单成本分析表", "WKO", "R", "N", "Y", "WKOR52S", "Y",
                                       "Work Order Cost Analysis"})}});
    tables.push_back({"ADMMG", MessageRows()});

    TTableRows parameters{"ADMSP", {}};
    for (const TParameter& parameter : Parameters)
        parameters.Rows.push_back(Texts({DemoCompanyCode, parameter.Name, parameter.Value, parameter.Description}));
    tables.push_back(parameters);

    tables.push_back({"ADMMC", {Texts({DemoCompanyCode, CompanyName, DemoDbName,
                                       "Demo Precision Electric Appliance Co., Ltd.", "Y"})}});

    TTableRows users{"KVCMA", {}};
    TTableRows rights{"ADMMR", {}};
    for (const TUserRow& user : Users) {
        users.Rows.push_back(Texts({user.Code, user.Name, user.Mobile, user.Mail, user.Centre, user.Group,
                                    user.Administrator, user.Restriction, "Y", ""}));
        rights.Rows.push_back(Texts({user.Code, "*", user.Rights, ""}));
    }
    tables.push_back(users);
    tables.push_back({"KVCPW", PasswordRows(seed)});
    tables.push_back(rights);
    tables.push_back({"ADMMD", {{SqlText("PROD01"), SqlInt(1), SqlText("W04")}}});
    tables.push_back({"ADMPH", {{SqlText(""), SqlInt(1), SqlText("本月完工工单")},
                                {SqlText(""), SqlInt(2), SqlText("重工及试产工单另行分析")},
                                {SqlText(""), SqlInt(3), SqlText("成本差异超过5%请说明原因")}}});
    tables.push_back({"CMSMA", {Texts({"WEB01", "http://127.0.0.1:8080", "示范报表网站", "Y"})}});
    tables.push_back({"KVCINTMA", {Texts({"StartupPortal", "启动时打开门户", "N"}),
                                   Texts({"Portal WS", "门户网站服务地址", ""}),
                                   Texts({"ReportOutput", "报表输出目录", "Report"})}});
    return tables;
}

std::vector<TTableRows> MakeCompanySetupRows()
{
    // Each text is the block's description and its first line.
    std::vector<TValues> texts;
    for (const auto& [kind, number, text] :
         {std::tuple{"1", "000001", "本报表仅供内部成本分析使用"}, std::tuple{"1", "000002", "金额单位：人民币元"},
          std::tuple{"2", "000001", "核准：　　　　审核：　　　　制表："}})
        texts.push_back(Texts({kind, number, text, text, "", ""}));
    return {{"CMSMS", texts},
            {"CMSMT", {Texts({"WKOR52", "000001", "Y", "000001", "Y"})}}};
}

const std::vector<TDemoUser>& DemoUsersList()
{
    static const std::vector<TDemoUser> users = [] {
        std::vector<TDemoUser> list;
        for (const TUserRow& user : Users)
            list.push_back({user.Code, user.Name, LowerCase(user.Code)});
        return list;
    }();
    return users;
}

} // namespace kv::erpdb::demo
