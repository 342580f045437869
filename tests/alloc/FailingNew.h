// A replacement of the global operator new for one test program, which can make a chosen
// allocation fail with std::bad_alloc, so that tests can see what the code holds when that
// happens midway.
#pragma once

namespace zalto::test {

// Makes the allocation after the next Skipped ones on this thread fail (once).
void FailAllocationAfter(int skipped);
// Cancels a failure that has not happened yet.
void CancelAllocationFailure();

}  // namespace zalto::test
