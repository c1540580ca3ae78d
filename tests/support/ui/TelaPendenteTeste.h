// Another window with work pending on the shared connection, as a master-detail screen holds
// its master row between "Adicionar" and "Salvar": a base screen that writes a statement kept
// without a commit (its savepoint stays open), commits it with its "Salvar", or is closed.
#pragma once

#include "core/UConexao.h"
#include "shell/ui/UBaseForm.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

class TTelaPendenteTeste : public TBaseForm
{
public:
    explicit TTelaPendenteTeste(TConexao &conexao) : m_conexao(conexao) {}

    // The statement written as the screen's pending work; false when it was refused.
    bool Editar(const QString &sql)
    {
        bool ok = false;
        GuardHandler(this, "Editar", [&] {
            ok = ExecutarGravacao(
                &m_conexao,
                [&] {
                    QSqlQuery q(m_conexao.Db());
                    const bool feito = q.exec(sql);
                    EXPECT_TRUE(feito) << sql.toStdString() << ": " << q.lastError().text().toStdString();
                    return feito;
                },
                {}, false);
        });
        return ok;
    }
    // "Salvar": the screen's pending work is committed.
    bool Salvar()
    {
        bool ok = false;
        GuardHandler(this, "BtnOkClick", [&] { ok = Confirmar(&m_conexao); });
        return ok;
    }
    bool Pendente() const { return TemPendencia(); }

private:
    TConexao &m_conexao;
};
