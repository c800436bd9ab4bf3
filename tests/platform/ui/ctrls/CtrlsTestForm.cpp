/*
 * Each handler appends its own name to log, so a test can tell which handlers ran and in what
 * order.
 */
#include "CtrlsTestForm.h"

namespace kvctrls {

void TCtrlsTestForm::pgOptionChange(kv::TObject*) { log.push_back("pgOptionChange"); }
void TCtrlsTestForm::tsOption2Show(kv::TObject*) { log.push_back("tsOption2Show"); }
void TCtrlsTestForm::ViewIconExecute(kv::TObject*) { log.push_back("ViewIconExecute"); }
void TCtrlsTestForm::lstConditionEdited(kv::TObject*, kv::TListItem*, std::string&) { log.push_back("lstConditionEdited"); }

} // namespace kvctrls
