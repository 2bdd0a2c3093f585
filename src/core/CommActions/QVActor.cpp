/*
 * Wraps one action for the queue, giving it copying by clone and comparison by type. The
 * constructor refuses null, so the other methods use the action without checking.
 */
#include "core/CommActions/QVActor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "core/CommActions/ICommAction.h"

TQVActor::TQVActor(ICommAction* action) : Action(action)
{
    if (!Action)
        throw std::invalid_argument("an actor needs an action");
}

TQVActor::TQVActor(const TQVActor& other) : Action(other.Action->Clone()) {}

TQVActor::~TQVActor() = default;

bool TQVActor::operator==(const TQVActor& other) const
{
    // Through a reference to a polymorphic object, typeid gives the dynamic type; on the pointers
    // it would compare equal for every action.
    const auto& mine = *Action;
    const auto& theirs = *other.Action;
    return typeid(mine) == typeid(theirs);
}

bool TQVActor::Run()
{
    return Action->Run();
}

std::string TQVActor::ActionTypeName() const
{
    const auto& action = *Action;
    const char* mangled = typeid(action).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so the deleter must be free.
    const std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                        std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}
