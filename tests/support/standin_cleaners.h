// The heuristic answers of llama-standin to the cleaners' requests, told apart by their system
// prompt: detection, confirmation, company details, rewriting and word swaps. Each answer fits the
// request's schema and is built only from what the prompt lists, so the whole cleaning can be
// shown without a model. Links nothing of vantu.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

// The answer to a cleaner's request; nothing when the prompt is not one.
std::optional<nlohmann::ordered_json> cleaner_answer(const std::string& prompt,
                                                     const nlohmann::ordered_json& schema);

}  // namespace standin
