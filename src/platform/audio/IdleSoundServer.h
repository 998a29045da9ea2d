#pragma once

#include "platform/audio/UnreachableSoundServer.h"

// A sound server that answers with nothing playing: what offscreen renders and previews show the
// per-app volume controls over, as a session whose server runs with no app playing. It starts
// nothing and leaves nothing behind; every write still ends as a lost connection.
class IdleSoundServer : public UnreachableSoundServer
{
    Q_OBJECT

public:
    using UnreachableSoundServer::UnreachableSoundServer;

    State state() const override { return State::ready; }
};
