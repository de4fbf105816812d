// A test that waits on its task bare, which the check of the waits refuses.
void waitsBare() {
    QCoro::waitFor(task());
}
