/*
 * Reports one missing node twice and another once, and expects two events, since a repeated kind,
 * name and place is dropped.
 */
#include <gtest/gtest.h>

#include "engine/trace.h"

using engine::Json;

TEST(Trace, MissingIsReportedOncePerKindNameAndPlace) {
    std::vector<Json> events;
    engine::trace().setSink([&](const Json& e) { events.push_back(e); });
    engine::resetMissingReports();
    engine::reportMissing("node", "Star1", "CompletionEffect.csb");
    engine::reportMissing("node", "Star1", "CompletionEffect.csb");
    engine::reportMissing("node", "Star2", "CompletionEffect.csb");
    // The sink holds a reference to the local vector, so it is removed.
    engine::trace().setSink(nullptr);

    int missing = 0;
    for (auto& e : events)
        if (e["ev"] == "missing") ++missing;
    EXPECT_EQ(missing, 2);
}
