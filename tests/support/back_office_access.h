#pragma once

class TestBackOfficeServer;

// The test back office's answer to Access: a user of the world with the right
// password gets a new session key and its data, the companies it may work for
// listed first (their elements in capitals, as the server lists them); any
// other pair gets a reply without a session.
class BackOfficeAccess {
  public:
    static void install(TestBackOfficeServer& server);
};
