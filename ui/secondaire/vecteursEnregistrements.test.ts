// The phone's part of the shared record cases (catalogue/vecteurs_enregistrements.json): the record
// prepared and sent for each operation, what the phone makes of the host's answer, the offline queue
// for an answer that never came, and the tables it shows at the end. The scripted host answers what
// the cases say the Wi-Fi host answers.
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/vecteurs_enregistrements.json';
import type { Enregistrement } from '../core/catalogue';
import type { EntreeConflit } from '../sync/conflits';
import { creerApiWifi } from './api';
import { creerClientSecondaire } from './client';
import type { Operation } from './contrat';
import { hoteScripte, stockageMemoire, type ReponseScriptee } from './essais';
import { fileAttente } from './fileAttente';
import { magasinAppareil } from './formation';
import { sourceSecondaire } from './source';

type Attendu = {
  statut: number;
  issue: string;
  ecrit: boolean;
  enregistrement?: Enregistrement;
  courant?: Enregistrement;
  marqueur?: Enregistrement;
};
type OperationVecteur = {
  op_uuid?: string;
  type?: string;
  id?: string;
  record?: Enregistrement;
  base_version?: number;
  reponse_perdue?: boolean;
  garder_ma_version?: boolean;
  remplissage?: number;
  attendu?: Attendu;
};
type Cas = (typeof vecteurs.cas)[number];

const T = vecteurs.table;
const compte = { id: 'c1', identifiant: vecteurs.utilisateur, nom_complet: 'Awa', role: 'proprietaire', actif: true };

function casDuTelephone(): Cas[] {
  return vecteurs.parts.telephone.cas.map((nom) => {
    const trouve = vecteurs.cas.find((c) => c.nom === nom);
    if (!trouve) throw new Error(`Cas inconnu : ${nom}`);
    return trouve;
  });
}

function monter(cas: Cas) {
  const operations = cas.operations as OperationVecteur[];
  let enCours: OperationVecteur = {};
  let servies = cas.initial.enregistrements as Enregistrement[];
  const perdues = new Set<string>();
  const hote = hoteScripte((r): ReponseScriptee => {
    if (r.url.startsWith('/api/wifi/snapshot')) {
      return { json: { ok: true, compte, structure: {}, tables: { [T]: servies }, etiquette: 'e' } };
    }
    if (r.url !== '/api/wifi/mutate') return { json: { ok: true } };
    const corps = r.corps as Operation;
    const attendu = enCours.attendu!;
    if (enCours.reponse_perdue && !perdues.has(corps.op_uuid)) {
      perdues.add(corps.op_uuid);
      return 'reseau';
    }
    if (enCours === operations[operations.length - 1]) servies = cas.final.enregistrements as Enregistrement[];
    if (attendu.issue === 'conflit') {
      return { statut: 409, json: { ok: false, conflit: true, erreur: vecteurs.message_conflit, current: attendu.courant, revision: 2 } };
    }
    if (attendu.issue === 'deja_appliquee') return { json: { ok: true, idempotent: true, revision: 2 } };
    if (corps.type === 'delete') return { json: { ok: true, revision: 2 } };
    return { json: { ok: true, record: { ...corps.record, ...attendu.enregistrement }, revision: 2 } };
  });
  const local = stockageMemoire();
  const session = stockageMemoire();
  const conflits: EntreeConflit[] = [];
  const uuid = () => enCours.op_uuid!;
  const client = creerClientSecondaire(
    { changement: () => undefined, conflits: (c) => conflits.push(...c), sessionPerdue: () => undefined },
    { api: creerApiWifi({ fetch: hote.fetch, session }), stockageFile: local, session, uuid },
  );
  const source = sourceSecondaire(client, magasinAppareil(new IDBFactory()), { uuid });
  return {
    client, source, conflits,
    envois: () => hote.requetes.filter((r) => r.url === '/api/wifi/mutate').map((r) => r.corps as Operation & { force: boolean }),
    file: () => fileAttente(local, () => compte.identifiant).lire(),
    jouer: (op: OperationVecteur) => {
      enCours = op;
    },
  };
}

describe.each(casDuTelephone())('$nom', (cas) => {
  it('sends what the host expects and shows what it answered', async () => {
    const m = monter(cas);
    await m.client.connecter('jeton', compte, {});
    const attendues = new Set<string>();
    for (const op of cas.operations as OperationVecteur[]) {
      const attendu = op.attendu!;
      m.jouer(op);
      const avant = m.envois().length;
      const dejaEnAttente = m.file().some((o) => o.op_uuid === op.op_uuid);
      let resultat: { ok: boolean; conflit?: boolean } | undefined;
      if (dejaEnAttente) {
        // The same operation again: the phone sends it from its queue, as it was kept.
        await m.client.synchroniser();
      } else if (op.garder_ma_version) {
        resultat = await m.client.resoudreConflit(m.conflits[m.conflits.length - 1], 'local');
      } else if (op.type === 'delete') {
        resultat = await m.source.supprimer(T, [op.id!], compte.identifiant, false);
      } else {
        resultat = await m.source.enregistrer(T, { ...op.record }, op.base_version ?? 0, compte.identifiant, false);
      }

      const envoye = m.envois()[m.envois().length - 1];
      expect(m.envois().length).toBe(avant + 1);
      expect(envoye).toMatchObject({ op_uuid: op.op_uuid, type: op.type, table: T, force: op.garder_ma_version === true });
      expect(envoye.base_version).toBe(op.base_version);
      if (op.type === 'delete') expect(envoye.id).toBe(op.id);
      else expect(envoye.record).toMatchObject(op.record!);
      if (op.type === 'upsert' && !op.garder_ma_version) {
        expect(envoye.record).toMatchObject({ op_uuid: op.op_uuid, version_enregistrement: (op.base_version ?? 0) + 1, est_formation: false });
      }
      attendues.add(op.op_uuid!);

      if (op.reponse_perdue) {
        // No answer: kept once in the queue and shown at once over the host's tables.
        expect(resultat?.ok).toBe(true);
        expect(m.file().map((o) => o.op_uuid)).toEqual([op.op_uuid]);
        if (op.record) expect(m.client.etat().tables?.[T]).toContainEqual(envoye.record);
        continue;
      }
      if (attendu.issue === 'conflit') {
        expect(resultat).toMatchObject({ ok: false, conflit: true });
        expect(m.conflits[m.conflits.length - 1]).toEqual({ id: op.record!.id, table: T, local: envoye.record, distant: attendu.courant, source: 'wifi' });
      } else {
        if (resultat) expect(resultat.ok).toBe(true);
        // The version and creation date the phone prepared are the ones the host stores.
        if (attendu.enregistrement && !op.garder_ma_version) {
          const { version_enregistrement, cree_le } = attendu.enregistrement;
          expect(envoye.record?.version_enregistrement).toBe(version_enregistrement);
          if (cree_le !== undefined) expect(envoye.record?.cree_le).toBe(cree_le);
        }
      }
      expect(m.file()).toEqual([]);
    }

    // Each operation was sent once, and once more only when its first answer was lost.
    const perdues = (cas.operations as OperationVecteur[]).filter((o) => o.reponse_perdue).length;
    expect(m.envois().length).toBe(attendues.size + perdues);
    const montrees = m.client.etat().tables?.[T] ?? [];
    expect(montrees).toHaveLength(cas.final.enregistrements.length);
    for (const e of cas.final.enregistrements) expect(montrees.find((r) => r.id === e.id)).toMatchObject(e);
  });
});
