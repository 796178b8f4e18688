// An integer returned by the main chunk becomes the exit status.
print("returning\n") // expect: returning
return 7
// expect exit: 7
