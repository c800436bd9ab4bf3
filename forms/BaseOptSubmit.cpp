// Submission of the options form's job: the environment entries the options form adds (report
// type, generation time, run time, notification document), the report server's Request with
// its reply, and the result the form keeps for the host.
#include "forms/BaseOpt.h"

#include "platform/ole/Dispatch.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

/// The code page the job's texts are converted from before they go to the server.
constexpr int JobCodePage = 936;
constexpr const char* RefusedJob = "ERROR";

enum TGenerationTime { gtQueue = 0, gtRealTime = 1, gtExceptTime = 2 };

/// The time of the three texts as hour, minute and second; false when they are no time.
bool ReadTimeOfDay(const std::string& hour, const std::string& minute, const std::string& second, TDateTime& time)
{
    int h = 0;
    int m = 0;
    int s = 0;
    return TryStrToInt(Trim(hour), h) && TryStrToInt(Trim(minute), m) && TryStrToInt(Trim(second), s)
           && TryEncodeTime(h, m, s, 0, time);
}

} // namespace

bool TfrmBaseOpt::PutEnvironment(Variant& environment, int count)
{
    if (!TfrmBaseGene::PutEnvironment(environment, count))
        return false;
    TFormatSettings settings = FormatSettings();
    settings.ShortDateFormat = "YYYY/MM/DD";
    SetFormatSettings(settings);
    if (btnPeriod->Down())
        environment[9] = Variant(LowerCase(ReportType));
    environment[11] = Variant::FromDate(Now());
    const TGenerationTime mode = rdoRealTime->Checked() ? gtRealTime : rdoExceptTime->Checked() ? gtExceptTime : gtQueue;
    environment[10] = Variant(static_cast<int>(mode));
    if (mode == gtExceptTime && !ReadRunTime(environment)) {
        environment[10] = Variant(static_cast<int>(gtQueue));
        ReportMessage("E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
        return false;
    }
    environment[12] = Variant(chkNotify->Checked() ? NotifyXml : std::string());
    return true;
}

bool TfrmBaseOpt::ReadRunTime(Variant& environment)
{
    TDateTime date = 0;
    TDateTime time = 0;
    if (btnPeriod->Down()) {
        BuildCycleSpec();
        FirstRunDate = ComputeFirstRunDate(NormalizeDate(meStartDate->Text()), CycleSpec);
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        edSec->SetText("00");
        if (rbEveryHour->Checked())
            return true;
        date = YMDToDate(FirstRunDate);
    } else {
        date = ParseDateByType(Trim(edDate->Text()), GetDateFormat(), GetDateSeparator());
    }
    if (date == 0 || !ReadTimeOfDay(edHour->Text(), edMin->Text(), edSec->Text(), time))
        return false;
    environment[11] = Variant::FromDate(date + time);
    return true;
}

void TfrmBaseOpt::btnOkClick(TObject* Sender)
{
    TfrmBaseGene::btnOkClick(Sender);
    if (!BuildConditions())
        return;
    std::string jobNumber;
    try {
        jobNumber = VarToStr(OleInvoke(AppServer, "Request", {VariantAnsiToWide(Conditions, JobCodePage)}));
    } catch (const std::exception&) {
        jobNumber = RefusedJob;
    }
    if (SameText(jobNumber, RefusedJob)) {
        std::string reason;
        try {
            reason = VarToStr(OleInvoke(AppServer, "ErrorDescript"));
        } catch (const std::exception&) {
            // The failure is reported without the server's reason.
        }
        ReportMessage("E;000013;" + reason);
        return;
    }
    ReportMessage((ShowResultMsgs ? "I;000004;" : "I;-000004;") + jobNumber);
    ResultCode = 1;
    ResultData = Variant(jobNumber);
    if (CloseAfterOk)
        Close();
}

} // namespace kv
