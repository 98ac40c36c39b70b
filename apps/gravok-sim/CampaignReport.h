// CampaignReport: campaigns summed up per campaign and per policy: stage against battles and play time, currencies by kind, tries per stage; as a table, CSV and a chart.
#pragma once

#include "Campaign.h"

#include <string>
#include <vector>

namespace gravok::sim {

class CampaignReport {
public:
    // The figures of one stage for one policy, over its campaigns.
    struct Stage {
        int stage = 0;
        int reached = 0;      // campaigns that fought at it
        int passed = 0;       // of them, those that won it
        int tries = 0;        // battles fought at it, in all
        int maxTries = 0;
        int lostThere = 0;    // campaigns that lost a battle at it
        int firstLossSum = 0; // the number (1-based, in the campaign) of each one's first lost battle there
        double meanTries() const { return reached ? static_cast<double>(tries) / reached : 0.0; }
        double meanFirstLoss() const { return lostThere ? static_cast<double>(firstLossSum) / lostThere : 0.0; }
    };
    struct Policy {
        std::string name;
        std::vector<const CampaignRecord*> campaigns;
        std::vector<Stage> stages; // from stage 1 up to the highest fought
    };

    CampaignReport(const std::vector<CampaignRecord>& records, const SweepOptions& options);
    const std::vector<Policy>& policies() const { return m_policies; }

    // The stage a campaign had reached after `battles` battles, or at `minutes` of play.
    static int stageAfterBattles(const CampaignRecord& record, size_t battles);
    static int stageAtMinutes(const CampaignRecord& record, double minutes);
    // Tries, passes and first losses per stage over `campaigns`, from stage 1 up to the highest
    // fought.
    static std::vector<Stage> stagesOf(const std::vector<const CampaignRecord*>& campaigns);
    // Where a campaign stalls: the stage it fought most often (the later one of a tie).
    static int stallStage(const CampaignRecord& record);

    std::string table() const;
    // FILE: a row per campaign; beside it FILE-stages.csv (a row per stage of each campaign, and
    // of each policy over its campaigns, seed "all") and FILE-battles.csv (a row per battle).
    bool writeCsv(const std::string& path) const;
    // Stage reached against play time (top) and against battles played (bottom), a line per
    // policy (the mean over its campaigns) over the thin lines of its campaigns, as a PNG.
    bool writeChart(const std::string& path) const;

    std::string campaignsCsv() const;
    std::string stagesCsv() const;
    std::string battlesCsv() const;

private:
    std::string settings() const;

    const std::vector<CampaignRecord>& m_records;
    const SweepOptions& m_options;
    std::vector<Policy> m_policies;
};

} // namespace gravok::sim
