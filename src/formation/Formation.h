#pragma once
// The formation module's scene types: the two ring layouts and the slot table.

namespace engine {
class TypeRegistry;
}

namespace ca {
// Registers PointHelper_Round, PointHelper_Bone and PointCtrl.
void RegisterFormationComponents(engine::TypeRegistry& registry);
}  // namespace ca
