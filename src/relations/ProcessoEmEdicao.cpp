#include "relations/ProcessoEmEdicao.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "relations/UProcessos.h"

#include <QHash>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace {

const QString ProcessoEmEdicao_Falha = QStringLiteral("Não foi possível gravar o processo; nada foi gravado.\r");

QSqlQuery ProcessoEmEdicao_Executar(TConexao &c, const QString &sql, const QList<QPair<QString, QVariant>> &valores)
{
    QSqlQuery q(c.Db());
    q.prepare(sql);
    for (const auto &v : valores) {
        q.bindValue(v.first, v.second);
    }
    if (!q.exec()) {
        throw Exception(ProcessoEmEdicao_Falha + q.lastError().text());
    }
    return q;
}

QVariant ProcessoEmEdicao_Chave(qint64 v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

void TProcessoEmEdicao::Carregar(TConexao &conexao, qint64 idProcesso)
{
    m_idProcesso = idProcesso;
    m_itens.clear();
    m_apagados.clear();
    m_ultimoNumero = 0;
    if (idProcesso <= 0) {
        return;
    }
    QSqlQuery q = ProcessoEmEdicao_Executar(
        conexao,
        QStringLiteral(
            "SELECT idProcessoItem, idItem, idProcessoBase, descricao, praso, conclusao FROM processos_itens "
            "WHERE idProcesso = :id ORDER BY idItem"),
        {{QStringLiteral(":id"), idProcesso}});
    while (q.next()) {
        TItemProcessoEdicao i;
        i.chave = ++m_ultimaChave;
        i.idProcessoItem = q.value(0).toLongLong();
        i.idItem = q.value(1).toInt();
        i.idProcessoBase = q.value(2).toLongLong();
        i.descricao = q.value(3).toString();
        i.praso = q.value(4).toInt();
        i.conclusao = q.value(5);
        m_ultimoNumero = std::max(m_ultimoNumero, i.idItem);
        m_itens.append(i);
    }
}

const TItemProcessoEdicao *TProcessoEmEdicao::Item(qint64 chave) const
{
    for (const TItemProcessoEdicao &i : m_itens) {
        if (i.chave == chave) {
            return &i;
        }
    }
    return nullptr;
}

qint64 TProcessoEmEdicao::GuardarItem(const TItemProcessoEdicao &item)
{
    for (TItemProcessoEdicao &i : m_itens) {
        if (item.chave > 0 && i.chave == item.chave) {
            i.descricao = item.descricao;
            i.praso = item.praso;
            i.idProcessoBase = item.idProcessoBase;
            i.alterado = true;
            return i.chave;
        }
    }
    if (item.chave > 0) {
        return 0; // deleted from the edit meanwhile: not brought back as a new item
    }
    TItemProcessoEdicao novo = item;
    novo.chave = ++m_ultimaChave;
    novo.idProcessoItem = 0;
    novo.idItem = ++m_ultimoNumero;
    novo.conclusao = QVariant();
    novo.alterado = true;
    m_itens.append(novo);
    return novo.chave;
}

void TProcessoEmEdicao::ApagarItem(qint64 chave)
{
    for (qsizetype k = 0; k < m_itens.size(); ++k) {
        if (m_itens[k].chave == chave) {
            if (m_itens[k].idProcessoItem > 0) {
                m_apagados.append(m_itens[k].idProcessoItem);
            }
            m_itens.removeAt(k);
            return;
        }
    }
}

qint64 TProcessoEmEdicao::Gravar(TConexao &c, TProcessos &processos, const TMestreProcessoEdicao &mestre) const
{
    qint64 id = m_idProcesso;
    const QList<QPair<QString, QVariant>> valores{
        {QStringLiteral(":cli"), ProcessoEmEdicao_Chave(mestre.idCliente)},
        {QStringLiteral(":dono"), ProcessoEmEdicao_Chave(mestre.idProprietario)},
        {QStringLiteral(":descricao"), mestre.descricao}};
    // The numbers the stored rows hold, read under the lock: another workstation may have added
    // items to this process since it was read here.
    QHash<qint64, int> guardados;
    int maiorGuardado = 0;
    if (id <= 0) {
        QSqlQuery q = ProcessoEmEdicao_Executar(
            c,
            QStringLiteral("INSERT INTO processos (idCriador, idCliente, idProprietario, descricao) VALUES (:criador, "
                           ":cli, :dono, :descricao)"),
            valores + QList<QPair<QString, QVariant>>{
                          {QStringLiteral(":criador"), ProcessoEmEdicao_Chave(mestre.idCriador)}});
        id = q.lastInsertId().toLongLong();
    } else {
        QSqlQuery t = ProcessoEmEdicao_Executar(
            c, QStringLiteral("SELECT idProcesso FROM processos WHERE idProcesso = :id FOR UPDATE"),
            {{QStringLiteral(":id"), id}});
        if (!t.next()) {
            throw Exception(QStringLiteral("O processo %1 foi apagado em outra estação; nada foi gravado.").arg(id));
        }
        ProcessoEmEdicao_Executar(c,
                                  QStringLiteral("UPDATE processos SET idCliente = :cli, idProprietario = :dono, "
                                                 "descricao = :descricao WHERE idProcesso = :id"),
                                  valores + QList<QPair<QString, QVariant>>{{QStringLiteral(":id"), id}});
        QSqlQuery i = ProcessoEmEdicao_Executar(
            c, QStringLiteral("SELECT idProcessoItem, idItem FROM processos_itens WHERE idProcesso = :id FOR UPDATE"),
            {{QStringLiteral(":id"), id}});
        while (i.next()) {
            guardados.insert(i.value(0).toLongLong(), i.value(1).toInt());
            maiorGuardado = std::max(maiorGuardado, i.value(1).toInt());
        }
    }
    for (const qint64 apagado : m_apagados) {
        ProcessoEmEdicao_Executar(
            c, QStringLiteral("DELETE FROM processos_itens WHERE idProcessoItem = :item AND idProcesso = :id"),
            {{QStringLiteral(":item"), apagado}, {QStringLiteral(":id"), id}});
    }
    int menorNovo = INT_MAX;
    for (const TItemProcessoEdicao &i : m_itens) {
        if (i.idProcessoItem <= 0) {
            menorNovo = std::min(menorNovo, i.idItem);
        } else if (i.alterado) {
            if (!guardados.contains(i.idProcessoItem)) {
                throw Exception(QStringLiteral("O item %1 foi apagado em outra estação; nada foi gravado.")
                                    .arg(TProcessos::NumeroItem(i.idItem)));
            }
            ProcessoEmEdicao_Executar(c,
                                      QStringLiteral("UPDATE processos_itens SET descricao = :d, praso = :p, "
                                                     "idProcessoBase = :b WHERE idProcessoItem = :item"),
                                      {{QStringLiteral(":d"), i.descricao},
                                       {QStringLiteral(":p"), i.praso},
                                       {QStringLiteral(":b"), ProcessoEmEdicao_Chave(i.idProcessoBase)},
                                       {QStringLiteral(":item"), i.idProcessoItem}});
        }
    }
    // New items keep the numbers shown unless one is taken; then all of them move above the
    // highest stored number, in their order, so that no number is given twice.
    const int deslocamento = menorNovo != INT_MAX && maiorGuardado >= menorNovo ? maiorGuardado - menorNovo + 1 : 0;
    for (const TItemProcessoEdicao &i : m_itens) {
        if (i.idProcessoItem > 0) {
            continue;
        }
        ProcessoEmEdicao_Executar(c,
                                  QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, idProcessoBase, "
                                                 "descricao, praso) VALUES (:id, :item, :base, :descricao, :praso)"),
                                  {{QStringLiteral(":id"), id},
                                   {QStringLiteral(":item"), i.idItem + deslocamento},
                                   {QStringLiteral(":base"), ProcessoEmEdicao_Chave(i.idProcessoBase)},
                                   {QStringLiteral(":descricao"), i.descricao},
                                   {QStringLiteral(":praso"), i.praso}});
    }
    try {
        processos.HistoricoCriacao(id);
    } catch (const Exception &e) {
        throw Exception(ProcessoEmEdicao_Falha + e.message());
    }
    return id;
}
