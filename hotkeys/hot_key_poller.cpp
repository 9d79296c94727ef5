// The poller comes with the next commit.
