// The device access library's routines live in the files beside this one.
