#include "CommActions/QVActor.h"

#include <stdexcept>
#include <typeinfo>

#include "CommActions/CommAction.h"

TQVActor::TQVActor(ICommAction* action) : Action(action)
{
    if (!Action)
        throw std::invalid_argument("an actor needs an action");
}

TQVActor::TQVActor(const TQVActor& other) : Action(other.Action->Clone()) {}

TQVActor::~TQVActor() = default;

bool TQVActor::operator==(const TQVActor& other) const
{
    const auto& mine = *Action;
    const auto& theirs = *other.Action;
    return typeid(mine) == typeid(theirs);
}

bool TQVActor::Run()
{
    return Action->Run();
}
