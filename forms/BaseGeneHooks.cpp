// The condition form's event hooks: while one of the form's checks stands in for a control's
// event, the control's own handler waits in a hook list, to be called once the check passes and
// written back when the hook is taken off.
#include "forms/BaseGene.h"

#include "controls/KvProps.h"

namespace kv {

namespace {

/// The handler a ".Code" line of a hook list holds. The line's text is the method's name, which
/// a handler set in code (a member or a callable) does not have, so the whole handler rides
/// along as the line's object; the hook list owns it.
class THookedHandler : public QObject {
public:
    THookedHandler(const TMethod& method, QObject* owner) : QObject(owner), Method(method) {}
    TMethod Method;
};

std::string HookKey(const TComponent& control, const std::string& event) { return control.Name() + "." + event; }

std::string NameOf(const TObject* object)
{
    const auto* component = qobject_cast<const TComponent*>(object);
    return component ? component->Name() : std::string();
}

} // namespace

void TfrmBaseGene::HookEvent(TStringList& hooks, TComponent* control, const std::string& event, const TMethod& handler)
{
    if (!HasProp(control, event))
        return;
    const TMethod own = GetPropEvent(control, event);
    // Hooking twice would keep the form's own handler as the control's and call it for ever.
    if (own == handler)
        return;
    const std::string key = HookKey(*control, event);
    hooks.AddObject(key + ".Code=" + own.Code, new THookedHandler(own, &hooks));
    hooks.AddObject(key + ".Data=" + NameOf(own.Data), own.Data);
    SetPropEvent(control, event, handler);
}

void TfrmBaseGene::UnhookEvent(TStringList& hooks, TComponent* control, const std::string& event)
{
    if (!control)
        return;
    const std::string key = HookKey(*control, event);
    const int code = hooks.IndexOfName(key + ".Code");
    if (code < 0)
        return;
    auto* kept = dynamic_cast<THookedHandler*>(hooks.Objects(code));
    SetPropEvent(control, event, kept ? kept->Method : TMethod());
    delete kept;
    hooks.Delete(code);
    const int data = hooks.IndexOfName(key + ".Data");
    if (data >= 0)
        hooks.Delete(data);
}

void TfrmBaseGene::CallHookedHandler(const TStringList& hooks, TObject* sender, const std::string& event)
{
    const auto* control = qobject_cast<const TComponent*>(sender);
    if (!control)
        return;
    const int code = hooks.IndexOfName(HookKey(*control, event) + ".Code");
    if (code < 0)
        return;
    const auto* kept = dynamic_cast<const THookedHandler*>(hooks.Objects(code));
    if (kept && kept->Method.Assigned())
        TNotifyEvent::FromMethod(kept->Method)(sender);
}

} // namespace kv
