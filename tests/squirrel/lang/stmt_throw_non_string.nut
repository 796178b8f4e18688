// An uncaught non-string error is reported as unknown.
throw 12
// expect runtime error: unknown
