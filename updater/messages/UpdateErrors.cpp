/*
 * Pairs a message id with its values, and finds the underlying error through the row's kinds.
 */
#include "updater/messages/UpdateErrors.h"

EUpdateError::EUpdateError(const std::string& message)
    : Exception(message), Id(TMsg::Text), Values{message} {}

EUpdateError::EUpdateError(TMsg id, std::vector<TErrorValue> values)
    : Exception(NameOf(id)), Id(id), Values(std::move(values)) {}

std::exception_ptr EUpdateError::Cause() const {
  const TArgKinds& kinds = KindsOf(Id);
  // The first Reason place decides, giving null if its value holds no error.
  for (size_t k = 0; k < Values.size(); ++k)
    if (kinds[k] == TArgKind::Reason) return Values[k].Reason();
  return nullptr;
}
