/*
 * Runs the save of a clinical record as one unit of work and holds the steps its kinds of record
 * share. Gravar photographs the objects, runs the caller's steps against a TPassos that keeps the
 * first failure, inserts the exams still waiting, then confirms the unit or undoes it and restores
 * the objects. Inside the steps, ConferirItensGravados comes first, because the later ones skip
 * the rows it found deleted. Keys are reserved by ReservarChaves and consumed by InserirNovos,
 * which writes new records in batches, while stored ones are posted one by one. Prescriptions must
 * be saved before doses are linked to them.
 */
#include "clinic/GravacaoRegistroClinico.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/TravaRegistro.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uBLO.h"
#include "core/uCustomField.h"
#include "core/uDTO.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <exception>

using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAplicacoes::TAplicacoesDto;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

// Decides the path of a record: a new one is inserted in a batch and needs no lock, any other is
// locked and posted by its own object.
bool GravacaoRegistroClinico_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

template <class T> void GravacaoRegistroClinico_Tirar(TObjLst<T> *aLista, const QSet<const TDto *> &aApagados)
{
    if (!aLista) {
        return;
    }
    // Walks a copy of the pointers, because Remove changes the list being read.
    for (T *d : QList<T *>(aLista->begin(), aLista->end())) {
        if (aApagados.contains(d)) {
            aLista->Remove(d);
        }
    }
}

template <class T> void GravacaoRegistroClinico_Guardar(TObjLst<T> *aLista, const std::function<void(TDto *)> &aGuardar)
{
    if (aLista) {
        for (T *d : *aLista) {
            aGuardar(d);
        }
    }
}

// A statement's rows are bounded: a long list goes in a few statements, never one beyond the
// server's packet.
constexpr qsizetype GravacaoRegistroClinico_LinhasPorInsert = 50;

// The key the key function gives, when the record's table takes one so.
TBaseField *GravacaoRegistroClinico_Chave(const TDto &aDto)
{
    for (const TDtoProperty &p : aDto.Properties()) {
        TBaseField *f = p.Field;
        // The first field that fits wins. A record without such a field adds nothing to the block
        // of keys, so a batch may ask for fewer keys than it has rows.
        if (BLO::InColumnList(*f) && f->KeyField() == TKeyField::AutoInc &&
            (f->FieldType() == TFieldType::Integer || f->FieldType() == TFieldType::Int64)) {
            return f;
        }
    }
    return nullptr;
}

// Sizes the key reserve; a missing list counts as 0. Only stored records can be found deleted, so
// the new ones counted here are all still to be inserted.
template <class T> int GravacaoRegistroClinico_Novos(const TObjLst<T> *aLista)
{
    int n = 0;
    if (aLista) {
        for (const T *d : *aLista) {
            n += GravacaoRegistroClinico_Novo(*d) ? 1 : 0;
        }
    }
    return n;
}

TReturnBoolean GravacaoRegistroClinico_Ok()
{
    TReturnBoolean result;
    result.Clear();
    result.HasError = false;
    result.Value = true;
    return result;
}

} // namespace

TGravacaoRegistroClinico::TGravacaoRegistroClinico(TConexao *aConector) : fConector(aConector) {}

TGravacaoRegistroClinico::~TGravacaoRegistroClinico() = default;

// Only the first failure is kept: a later one neither replaces its message nor clears the flag.
// The return says whether the next step may run. An empty message is allowed, and Gravar then uses
// its own text.
bool TGravacaoRegistroClinico::TPassos::Passo(const TReturnBoolean &aResultado)
{
    if (!Falhou && aResultado.HasError) {
        Falhou = true;
        Erro = aResultado.Mensage;
    }
    return !Falhou;
}

// As Passo, but a success also moves the counter. After a failure the counter stays at the number
// the last good step gave.
bool TGravacaoRegistroClinico::TPassos::Contar(const TReturnInteger &aResultado)
{
    if (!Falhou && aResultado.HasError) {
        Falhou = true;
        Erro = aResultado.Mensage;
    } else if (!Falhou) {
        Contador = aResultado.Value;
    }
    return !Falhou;
}

// Sums what is still charged. With an exam of 50, a cancelled dose of 30 and another item of 20
// marked N, the total is 70. Missing lists add nothing.
Currency TGravacaoRegistroClinico::TotalItens() const
{
    Currency total;
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            if (!Apagado(e) && e->Status.Value() != DtoAmostrasExames::TStatus::Cancelada) {
                total += e->VTotal.Value();
            }
        }
    }
    if (Aplicacoes) {
        for (const TAplicacoesDto *a : *Aplicacoes) {
            if (!Apagado(a) && a->Status.Value() != DtoAplicacoes::TStatus::Cancelada) {
                total += a->VTotal.Value();
            }
        }
    }
    if (Outros) {
        for (const DtoItensVendas::TItemVendaDto *o : *Outros) {
            // Only an exact N counts, so a blank flag leaves the item out. The two tests above
            // work the other way round: they leave out a single status and count the rest.
            if (o->Cancelado.Value() == QLatin1String("N")) {
                total += o->VTotal.Value();
            }
        }
    }
    return total;
}

// Must run inside the unit of work, since the locks it takes last only as long as the transaction,
// and before the steps that skip deleted rows. Both sets are rebuilt on each call.
void TGravacaoRegistroClinico::ConferirItensGravados()
{
    fApagados.clear();
    fApagadosNomes.clear();
    const auto conferir = [this](TDto *aDto, const QString &aNome) {
        // Locked until the commit: no other workstation deletes it between here and the posts.
        if (!GravacaoRegistroClinico_Novo(*aDto) && !TravaRegistro::Travar(fConector, *aDto)) {
            fApagados.insert(aDto);
            fApagadosNomes << aNome;
        }
    };
    if (Exames) {
        for (TAmostrasExamesDto *e : *Exames) {
            conferir(e, QStringLiteral("o exame ") + e->Nome.Value());
        }
    }
    // Collected before the doses are looked at, so that each dose can be compared with every
    // prescription found missing.
    QSet<qint32> receitasApagadas;
    if (Receituario) {
        for (TReceituarioPetDto *r : *Receituario) {
            conferir(r, QStringLiteral("a prescrição de ") + r->Nome.Value());
            if (Apagado(r)) {
                receitasApagadas.insert(r->IdReceituarioPet.Value());
            }
        }
    }
    if (Aplicacoes) {
        for (TAplicacoesDto *a : *Aplicacoes) {
            conferir(a, QStringLiteral("a aplicação de ") + a->Nome.Value());
            // A new dose of a prescription that is gone would name a row that no longer exists:
            // it takes another prescription of its medicine, or none (the stored doses went with
            // their prescription, by the schema's cascade).
            if (!Apagado(a) && receitasApagadas.contains(a->IdReceituarioPet.Value())) {
                // Below 1 means unlinked to VincularReceita, which then searches again. A dose
                // naming the missing prescription 40 gets 0 here and later takes 41, if 41 is the
                // first kept prescription of the same product.
                a->IdReceituarioPet.SetValue(0);
            }
        }
    }
}

// Apagados is filled only once a save has been confirmed and is emptied when the next one starts,
// so after a failed save this text is empty.
QString TGravacaoRegistroClinico::AvisoApagados() const
{
    if (Apagados.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Outra estação apagou, enquanto esta ficha estava aberta: ") +
           Apagados.join(QStringLiteral("; ")) +
           QStringLiteral(". Isso não foi gravado de novo; o restante foi gravado.");
}

// One kept exam that is not Rapido is enough. ReservarChaves and SalvarExamesDo both ask this, so
// the key reserved for a new sample matches the insert made later.
bool TGravacaoRegistroClinico::PrecisaAmostra() const
{
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            if (!Apagado(e) && !e->Rapido.Value()) {
                return true;
            }
        }
    }
    return false;
}

// The sale must already have its key, which is copied into each exam. The early returns set only a
// message and rely on the cleared result counting as a failure.
TReturnInteger TGravacaoRegistroClinico::SalvarExamesDo(qint32 aContador, qint64 aIdVendaItem, const QDate &aColeta,
                                                        const QDateTime &aDataHora)
{
    TReturnInteger result;
    result.Clear();
    if (PrecisaAmostra()) {
        if (!Amostra) {
            result.Mensage = QStringLiteral("Amostra não informada");
            return result;
        }
        Amostra->IdVendaItem.SetValue(aIdVendaItem);
        Amostra->DtColeta.SetValue(aColeta);
        TReturnBoolean post;
        // A new sample is inserted at once rather than queued, because the exams below need its
        // key.
        if (GravacaoRegistroClinico_Novo(*Amostra)) {
            post = InserirNovos({Amostra});
        } else {
            BloAmostras::TAmostrasBlo blo(fConector);
            blo.SetDto(Amostra);
            post = blo.Post();
        }
        if (post.HasError) {
            result.Mensage = post.Mensage;
            return result;
        }
    }
    if (Exames) {
        BloAmostrasExames::TAmostrasExamesBlo blo(fConector);
        for (TAmostrasExamesDto *e : *Exames) {
            if (Apagado(e)) {
                continue;
            }
            if (!e->Rapido.Value()) {
                // Amostra is set here: an exam reaching this line made PrecisaAmostra true, and a
                // missing sample has already returned.
                e->IdAmostra.SetValue(Amostra->IdAmostra.Value());
            }
            // Numbered items keep their number. With a counter of 4, two exams without one take 5
            // and 6, and 6 is returned for the next step to go on from.
            if (e->IdItem.Value() < 1) {
                e->IdItem.SetValue(++aContador);
            }
            e->IdVenda.SetValue(Venda->IdVenda.Value());
            e->DataHora.SetValue(aDataHora);
            if (GravacaoRegistroClinico_Novo(*e)) {
                // Only queued: InserirItens writes it together with the items it is given, or
                // Gravar does at the end. The record must stay alive until then.
                fExamesNovos << e;
                continue;
            }
            blo.SetDto(e);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                result.Mensage = post.Mensage;
                return result;
            }
        }
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

// With aAplicadasFicam an applied dose makes the step fail, and the caller's unit undoes the
// deletes already made; without it, applied doses are deleted like the others. Rows already gone
// are skipped, not treated as errors.
TReturnBoolean TGravacaoRegistroClinico::ApagarRemovidosDo(bool aAplicadasFicam)
{
    TReturnBoolean result;
    result.Clear();
    // The dose rows of a condition read under lock, so that none is applied between the check and
    // the delete: how many there are and how many of them were applied.
    const auto doses = [this, &result](const QString &aWhere, qint64 aId, int &aQuantas, int &aAplicadas) {
        // The condition is joined into the text and comes from the two fixed strings below; only
        // the id varies, and it is bound.
        QSqlQuery q(fConector->Db());
        q.prepare(QStringLiteral("SELECT status FROM itens_vendas WHERE ") + aWhere + QStringLiteral(" FOR UPDATE"));
        q.bindValue(QStringLiteral(":id"), aId);
        if (!q.exec()) {
            result.Mensage = BLO::ErrorText(q);
            return false;
        }
        aQuantas = 0;
        aAplicadas = 0;
        while (q.next()) {
            ++aQuantas;
            aAplicadas += q.value(0).toInt() == int(DtoAplicacoes::TStatus::Concluida) ? 1 : 0;
        }
        return true;
    };
    try {
        if (AplicacoesApagadas) {
            BloAplicacoes::TAplicacoesBlo blo(fConector);
            for (TAplicacoesDto *a : *AplicacoesApagadas) {
                int quantas = 0;
                int aplicadas = 0;
                if (!doses(QStringLiteral("idVendaItem = :id"), a->IdVendaItem.Value(), quantas, aplicadas)) {
                    return result;
                }
                // No row means the dose was deleted elsewhere meanwhile, so the wanted outcome
                // already holds.
                if (quantas == 0) {
                    continue;
                }
                if (aAplicadasFicam && aplicadas > 0) {
                    result.Mensage = QStringLiteral("A aplicação já foi concluída, por tanto, não pode ser apagada.");
                    return result;
                }
                blo.SetDto(a);
                if (const TReturnBoolean apagada = blo.Delete(); apagada.HasError) {
                    return apagada;
                }
            }
        }
        if (ReceituarioApagado) {
            BloReceituarioPet::TReceituarioPetBlo blo(fConector);
            for (TReceituarioPetDto *r : *ReceituarioApagado) {
                // The prescription is locked before its doses are read. The doses are checked
                // because the cascade would erase them with it, applied ones included.
                if (!TravaRegistro::Travar(fConector, *r)) {
                    continue;
                }
                int quantas = 0;
                int aplicadas = 0;
                if (!doses(QStringLiteral("idReceituarioPet = :id"), r->IdReceituarioPet.Value(), quantas, aplicadas)) {
                    return result;
                }
                if (aAplicadasFicam && aplicadas > 0) {
                    result.Mensage = QStringLiteral(
                        "A prescrição possui uma ou mais aplicações concluídas, por tanto, não pode ser apagado.");
                    return result;
                }
                blo.SetDto(r);
                if (const TReturnBoolean apagada = blo.Delete(); apagada.HasError) {
                    return apagada;
                }
            }
        }
    } catch (...) {
        // An exception becomes an ordinary failed result, so it reaches the caller the same way as
        // a refused delete.
        result.Mensage = BLO::ExceptionText(std::current_exception());
        return result;
    }
    return GravacaoRegistroClinico_Ok();
}

// Stored prescriptions are posted as they are met and the new ones inserted together at the end.
// Nothing is left queued, since VincularReceita needs their keys when the doses are saved.
TReturnBoolean TGravacaoRegistroClinico::SalvarReceituarioDo(qint64 aIdVendaItem)
{
    QList<TDto *> novas;
    if (Receituario) {
        BloReceituarioPet::TReceituarioPetBlo blo(fConector);
        for (TReceituarioPetDto *r : *Receituario) {
            if (Apagado(r)) {
                continue;
            }
            r->IdVendaItem.SetValue(aIdVendaItem);
            if (GravacaoRegistroClinico_Novo(*r)) {
                novas << r;
                continue;
            }
            blo.SetDto(r);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                return post;
            }
        }
    }
    return InserirNovos(novas);
}

// Joins the waiting exams and the given items in one insert, exams first. They must share a table,
// because InserirNovos takes the table name from the first record. The queue is emptied
// beforehand, so a second call does not insert the same exams again.
TReturnBoolean TGravacaoRegistroClinico::InserirItens(const QList<TDto *> &aNovos)
{
    QList<TDto *> itens = fExamesNovos;
    fExamesNovos.clear();
    itens << aNovos;
    return InserirNovos(itens);
}

// All records must belong to one table. Each batch gets its keys, then one INSERT, then its
// records are marked as stored. An empty list succeeds without touching the database.
TReturnBoolean TGravacaoRegistroClinico::InserirNovos(const QList<TDto *> &aNovos)
{
    TReturnBoolean result;
    result.Clear();
    if (aNovos.isEmpty()) {
        return GravacaoRegistroClinico_Ok();
    }
    const QString tabela = aNovos.first()->GetTableName();
    try {
        // With 50 rows a statement, 120 records go as 50, 50 and 20.
        for (qsizetype inicio = 0; inicio < aNovos.size(); inicio += GravacaoRegistroClinico_LinhasPorInsert) {
            const QList<TDto *> linhas = aNovos.mid(inicio, GravacaoRegistroClinico_LinhasPorInsert);
            QList<TBaseField *> chaves;
            for (TDto *d : linhas) {
                if (TBaseField *f = GravacaoRegistroClinico_Chave(*d)) {
                    chaves << f;
                }
            }
            QList<qint64> valores = TReservaChaves::TomarBloco(*fConector, tabela, chaves.size());
            // The reserve may be absent or too small for this batch. A reserve of the batch's own
            // is then made, and it has to be alive while the block is taken from it.
            if (valores.size() < chaves.size()) {
                const TReservaChaves proprias(*fConector, {TReservaChaves::TPedido{tabela, int(chaves.size())}});
                valores = TReservaChaves::TomarBloco(*fConector, tabela, chaves.size());
            }
            if (valores.size() < chaves.size()) {
                result.Mensage = tabela + QStringLiteral(": getIdLote não devolveu os códigos");
                return result;
            }
            // Keys are set before the columns are gathered; a key still null would be left out of
            // the statement. Key fields and numbers pair up by position.
            for (qsizetype i = 0; i < chaves.size(); ++i) {
                chaves.at(i)->SetValueBySQL(QVariant(valores.at(i)));
            }
            // The columns any row sets, in the order they first appear; a row that leaves one
            // unset gives it the column's default, as a single insert that names it not would.
            QStringList colunas;
            QList<QHash<QString, const TBaseField *>> campos;
            for (const TDto *d : linhas) {
                QHash<QString, const TBaseField *> doRegistro;
                for (const TDtoProperty &p : d->Properties()) {
                    const TBaseField *f = p.Field;
                    if (!BLO::InColumnList(*f) || f->IsNull()) {
                        continue;
                    }
                    const QString nome = f->FieldName().toLower();
                    // When two fields share a column name, ignoring case, the first one set wins,
                    // so the column is named once.
                    if (doRegistro.contains(nome)) {
                        continue;
                    }
                    doRegistro.insert(nome, f);
                    if (!colunas.contains(nome)) {
                        colunas << nome;
                    }
                }
                campos << doRegistro;
            }
            // An INSERT needs at least one column here, so a batch whose fields are all null is
            // refused with a message.
            if (colunas.isEmpty()) {
                result.Mensage = tabela + QStringLiteral(": Não existem campos para inserir");
                return result;
            }
            QString sql = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (");
            for (qsizetype c = 0; c < colunas.size(); ++c) {
                // Never null after the loop: each name in colunas came from a record of this
                // batch. The field found gives the name in its own case, as the map keys are lower
                // case.
                const TBaseField *f = nullptr;
                for (const auto &doRegistro : campos) {
                    if ((f = doRegistro.value(colunas.at(c), nullptr))) {
                        break;
                    }
                }
                sql += (c ? QStringLiteral(", `") : QStringLiteral("`")) + f->FieldName() + QLatin1Char('`');
            }
            sql += QStringLiteral(") VALUES ");
            for (qsizetype l = 0; l < campos.size(); ++l) {
                sql += l ? QStringLiteral(", (") : QStringLiteral("(");
                // If one row sets a and b and the next sets a and c, the columns are a, b, c and
                // the rows become (a, b, DEFAULT) and (a, DEFAULT, c). Every row thus has as many
                // values as there are columns.
                for (qsizetype c = 0; c < colunas.size(); ++c) {
                    const TBaseField *f = campos.at(l).value(colunas.at(c), nullptr);
                    if (c) {
                        sql += QStringLiteral(", ");
                    }
                    sql += f ? f->GetValueToSQL() : QStringLiteral("DEFAULT");
                }
                sql += QLatin1Char(')');
            }
            QString erro;
            if (!BLO::Exec(fConector, sql, erro)) {
                result.Mensage = tabela + QStringLiteral(": ") + erro;
                return result;
            }
            // Done only after the statement succeeded. If a later batch or step fails, Restaurar
            // puts these states back, since the unit removes the rows as well.
            for (TDto *d : linhas) {
                d->MarkRecorded();
            }
        }
    } catch (...) {
        result.Mensage = tabela + QStringLiteral(": ") + BLO::ExceptionText(std::current_exception());
        return result;
    }
    return GravacaoRegistroClinico_Ok();
}

// Call it after ConferirItensGravados, as the need for a sample depends on which exams are still
// there. If exams and doses share a table, 3 new exams and 2 new doses become one request for 5.
void TGravacaoRegistroClinico::ReservarChaves(const QList<TReservaChaves::TPedido> &aProprios)
{
    QList<TReservaChaves::TPedido> pedidos;
    // A table asked twice is asked once by the reserve: the counts of one table are added here.
    const auto pedir = [&pedidos](const QString &aTabela, int aQuantos) {
        if (aQuantos < 1) {
            return;
        }
        for (TReservaChaves::TPedido &p : pedidos) {
            if (p.Tabela == aTabela) {
                p.Quantos += aQuantos;
                return;
            }
        }
        pedidos << TReservaChaves::TPedido{aTabela, aQuantos};
    };
    for (const TReservaChaves::TPedido &p : aProprios) {
        pedir(p.Tabela, p.Quantos);
    }
    if (Amostra && GravacaoRegistroClinico_Novo(*Amostra) && PrecisaAmostra()) {
        pedir(Amostra->GetTableName(), 1);
    }
    pedir(TAmostrasExamesDto().GetTableName(), GravacaoRegistroClinico_Novos(Exames));
    pedir(TReceituarioPetDto().GetTableName(), GravacaoRegistroClinico_Novos(Receituario));
    pedir(TAplicacoesDto().GetTableName(), GravacaoRegistroClinico_Novos(Aplicacoes));
    // The old reserve is dropped first; assigning alone would build the new one while the old was
    // still held.
    fChaves.reset();
    fChaves = std::make_unique<TReservaChaves>(*fConector, pedidos);
}

// An existing link of 1 or more is kept. Otherwise the first kept prescription of the same product
// is taken, in list order, even when several match.
void TGravacaoRegistroClinico::VincularReceita(TAplicacoesDto &aAplicacao) const
{
    if (!aAplicacao.IdReceituarioPet.IsNull() && aAplicacao.IdReceituarioPet.Value() >= 1) {
        return;
    }
    // The prescriptions have their keys by now.
    const TReceituarioPetDto *receita = nullptr;
    if (Receituario) {
        for (const TReceituarioPetDto *r : *Receituario) {
            if (!Apagado(r) && r->IdProduto.Value() == aAplicacao.IdProduto.Value()) {
                receita = r;
                break;
            }
        }
    }
    if (receita && receita->IdReceituarioPet.Value() > 0) {
        aAplicacao.IdReceituarioPet.SetValue(receita->IdReceituarioPet.Value());
    } else {
        // Null rather than 0, so that the dose names no prescription at all.
        aAplicacao.IdReceituarioPet.SetIsNull();
    }
}

// Pairs the object with a copy of its present values. A null object is skipped, so optional ones
// can be passed as they are.
void TGravacaoRegistroClinico::Guardar(TDto *aDto)
{
    if (aDto) {
        fFotos.emplace_back(aDto, aDto->Clone());
    }
}

// Must run before any step changes an object. The removed lists are included because deleting can
// change those records too; the derived class adds its own objects last.
void TGravacaoRegistroClinico::Fotografar()
{
    fFotos.clear();
    Guardar(Venda);
    Guardar(Amostra);
    const std::function<void(TDto *)> guardar = [this](TDto *d) { Guardar(d); };
    GravacaoRegistroClinico_Guardar(Exames, guardar);
    GravacaoRegistroClinico_Guardar(Receituario, guardar);
    GravacaoRegistroClinico_Guardar(Aplicacoes, guardar);
    GravacaoRegistroClinico_Guardar(ReceituarioApagado, guardar);
    GravacaoRegistroClinico_Guardar(AplicacoesApagadas, guardar);
    FotografarProprios();
}

// Copies the values back into the same objects, so pointers held elsewhere remain good. The
// waiting exams and the deleted marks are dropped too, and the next save works them out again.
void TGravacaoRegistroClinico::Restaurar()
{
    for (auto &[dto, foto] : fFotos) {
        dto->Assign(*foto);
    }
    fFotos.clear();
    fApagados.clear();
    fApagadosNomes.clear();
    fExamesNovos.clear();
}

// Called only after the unit is confirmed: a failed save leaves the lists whole. The names move to
// Apagados for AvisoApagados to read.
void TGravacaoRegistroClinico::TirarApagados()
{
    GravacaoRegistroClinico_Tirar(Exames, fApagados);
    GravacaoRegistroClinico_Tirar(Receituario, fApagados);
    GravacaoRegistroClinico_Tirar(Aplicacoes, fApagados);
    fApagados.clear();
    Apagados = fApagadosNomes;
    fApagadosNomes.clear();
}

TReturnBoolean TGravacaoRegistroClinico::Gravar(const std::function<void(TPassos &)> &aPassos, const QString &aFalha)
{
    TReturnBoolean result;
    result.Clear();
    Apagados.clear();
    fExamesNovos.clear();
    Fotografar();
    // The keys left over when the save ends are dropped; no new exam waits into the next save.
    struct Fim
    {
        TGravacaoRegistroClinico &g;
        // Runs on every way out. Being declared before the try, it drops the keys only after the
        // unit of work has ended.
        ~Fim()
        {
            g.fChaves.reset();
            g.fExamesNovos.clear();
        }
    } fim{*this};
    try {
        TUnidadeTrabalho unidade(*fConector);
        TPassos passos;
        aPassos(passos);
        if (!passos.Falhou) {
            // Catches exams that no step passed through InserirItens; with none waiting it simply
            // succeeds. It has to come before the confirmation to belong to the same unit.
            passos.Passo(InserirItens());
        }
        if (passos.Falhou) {
            unidade.Desfazer();
            Restaurar();
            // A step that failed without a message leaves Erro empty, and the caller's aFalha is
            // returned, which may itself be empty.
            result.Mensage = passos.Erro.isEmpty() ? aFalha : passos.Erro;
            return result;
        }
        // If confirming throws, the catch below restores the objects just as for a failing step.
        unidade.Confirmar();
    } catch (...) {
        // The unit's destructor has undone what it wrote.
        Restaurar();
        result.Mensage = BLO::ExceptionText(std::current_exception());
        return result;
    }
    // The copies are dropped before the deleted records leave their lists, so no photograph still
    // points at a record taken out.
    fFotos.clear();
    TirarApagados();
    result.HasError = false;
    result.Value = true;
    return result;
}
