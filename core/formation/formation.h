#pragma once
// Training results: one progress record per learner and module in table `formation`. A learner is named
// by the account's full name, so two accounts with the same name share their results. Later evaluations
// only raise the note; the certificate reference is fixed at the first evaluation and the dates when the
// note first reaches the pass mark.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"
#include "core/catalogue/regles.h"

namespace domelia::formation {

inline constexpr int kPassMark = regles::formation::seuil_reussite;
inline constexpr int kPointsPerAnswer = regles::formation::points_par_reponse;
inline constexpr int kQuestions = regles::formation::questions;

// Every progress record of the learner, in module order.
std::vector<nlohmann::json> read_progress(store::Store& store, const std::string& learner);

// Records one evaluation scored `score` (0 to 20, a multiple of 4) and returns the stored record.
// The caller has checked the module id and the score.
nlohmann::json record_evaluation(store::Store& store, const std::string& learner, const std::string& module_id,
                                 int score);

// "CERT-DML-MODULE<n>-" followed by four digits from the cryptographic random source.
std::string new_certificate_reference(const std::string& module_id);

}  // namespace domelia::formation
