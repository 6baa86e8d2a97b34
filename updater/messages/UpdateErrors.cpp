#include "updater/messages/UpdateErrors.h"

#include "updater/messages/Explain.h"

EUpdateError::EUpdateError(const std::string& message)
    : Exception(message), Id(TMsg::Text), Values{message} {}

EUpdateError::EUpdateError(TMsg id, std::vector<TErrorValue> values)
    : Exception(std::string()), Id(id), Values(std::move(values)) {
  Message = TellUpdateError(*this, TLanguage::Chinese, TVoice::Window);
}

std::exception_ptr EUpdateError::Cause() const {
  const TArgKinds& kinds = KindsOf(Id);
  for (size_t k = 0; k < Values.size(); ++k)
    if (kinds[k] == TArgKind::Reason) return Values[k].Reason();
  return nullptr;
}
