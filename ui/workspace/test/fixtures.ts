// Small helpers shared by the workspace tests.
import { trouverModule, type DefinitionModule } from '../../core/catalogue';

export function module(id: string): DefinitionModule {
  const m = trouverModule(id);
  if (!m) throw new Error(`module ${id} absent`);
  return m;
}
