#pragma once
#include <cstdint>

namespace tarvik {

// How the compiled walk runs one entry (BlockSchedule::Entry::kind): a
// closed set, one kind an entry, each run by one function of the schedule.
// What else an entry carries is a fact about its inputs (event cables,
// every input one cable from a module walked here, why the pull reads
// them), not a way of running it.
//
// Where more than one would fit, an entry of the walk takes the first of
// Node, Pulled, Ahead, Gathered, Members, then Early or Plain (one its
// driver runs that reads what only the pull runs is Pulled,
// PullReason::DeviceNotGathered, and left to its driver). An entry of a
// worker item is Gathered, Members or else Item; a node's own entry is
// Node. A group has no outputs without its output pin, so a Members entry
// is never upstream of worker items; only file players run ahead, and none
// is run by its driver.
enum class EntryKind : uint8_t {
    // Gathered and run at its place, from its hot record alone (runEntries;
    // past the record's counts, runPlain). No claim, stamp check or
    // allocation (event inputs keep the room they grew to).
    Plain,
    // Read by worker items: walked before they start, each under its claim
    // (a worker late from an earlier block may still pull it), the plain
    // path otherwise. The walk stops at one busy so; the first item or node
    // that reads what it left runs that part (catchUpEarly), going on past
    // one still busy after the deadline: what reads that one hears silence,
    // as for a late item.
    Early,
    // Upstream of worker items, reading one (directly or through others):
    // compiled as items are and run by the first thread that needs it (an
    // item or node reading it, or the walk at its place) under its claim,
    // waited for while busy elsewhere (runNode, BlockScheduleNodes.cpp). One
    // ticked after the block that others read runs there, and its tick
    // finds it done.
    Node,
    // A worker item's own entry, compiled as a walked module's, run on the
    // thread the barrier hands the item to (runItem): its sources first,
    // then the items and nodes it reads (run there when not yet claimed, as
    // the barrier hands items out in no order, and waited for while busy
    // elsewhere; a cable back from one at or after it
    // in the walk's order, on a cycle, reads the block before, which stays
    // put because that producer waits for this one through the cycle).
    Item,
    // Run after the walk by its driver (a device, Nodlet::Declared::pulledByDriver;
    // a group's output pin module in its members' walk) or by its tick
    // after the block (an end ticked after it: monitors, parameter and
    // clock-ticked modules): its inputs are gathered here (sums and event
    // merges included) and it is marked gathered for the stamp
    // (NodletRunState::inputsGathered), so the driver or tick runs it on
    // them and pulls nothing. Such an end that a module of the walk reads
    // is walked as any other, and its tick finds the block done. A sum with
    // a cable from one is taken at its reader's entry (its block before), as
    // this entry runs nothing after it. A worker item of this kind (a monitor or a
    // device given a worker) is gathered for by its item: a tick's part is
    // done there, a device's left claimable without the stamp
    // (gatheredStamp), run once by its driver after the block and read as
    // it stands.
    Gathered,
    // May run its block ahead of the walk at the block start
    // (markRunsAhead): run at its place under its claim unless done for the
    // stamp (run ahead) or busy, then read as it stands (runUnlessAhead).
    // Upstream of worker items it is Early or a Node, and both find it
    // done alike.
    Ahead,
    // A group without an output pin, whose process() cannot reach its
    // members: run, then its members' walk (runMembers); a worker item of
    // this kind runs that walk where the item runs.
    Members,
    // Its reads left to the pull evaluation, which gathers them under
    // claims and stamp checks (Entry::pulled says why; runPulled).
    Pulled,
};

} // namespace tarvik
