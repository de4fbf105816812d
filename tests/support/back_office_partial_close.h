#pragma once

#include "support/scripted_reply.h"

struct BackOfficeWorld;
struct RecordedRequest;
class TestBackOfficeServer;

// The test back office's answer to POS.PartialClose: the chosen quantities of
// an open ticket's lines become a closed document of their own and the rest
// stays open. It is idempotent by ComId, as a careful server is: a repeated
// identifier gets the first acknowledgement again and is not carried out twice
// (BackOfficeWorld::partialCloses counts the executions).
class BackOfficePartialClose {
  public:
    static void install(TestBackOfficeServer& server);

    // The handler itself, for a test that wraps it: carry the close out, then
    // lose or hold the reply.
    static ScriptedReply answer(const RecordedRequest& request, BackOfficeWorld& world);
};
