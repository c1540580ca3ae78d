// The fixture of the cancellation and correction-letter tests: the note emission's fixture with
// the data module on the same schema (the accounts' rules run on its connection), a logged-in
// operator and a register, and an emitted note with a paid and an open receivable.
#pragma once

#include "EmissaoNotaTeste.h"
#include "database/UDM1.h"
#include "fiscal/UEventosNota.h"

#include <QFileInfo>
#include <QTimer>
#include <memory>

class EventosNotaFixture : public EmissaoNotaFixture
{
protected:
    void SetUp() override
    {
        EmissaoNotaFixture::SetUp();
        if (!conexao) {
            return;
        }
        // The events are archived under the month of the note.
        peer.mesEventos = QStringLiteral("202603");
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema());
        dm->ZConnection->Connect();
        IdOperadorLogado = QStringLiteral("9");
        IdCaixaAtual = 1;
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
        EmissaoNotaFixture::TearDown();
    }
    void ContaEstorno() { SetCfgCode(*conexao, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("1.01"), true); }

    // An emitted note of 100.00 with its receivables, which are its duplicates: Nota's settled
    // one, of 50.00 here, and an open one of 50.00.
    QString Emitida(qint64 id)
    {
        Nota(id);
        Exec(QStringLiteral("UPDATE contas SET valor = 50, valBaixa = 50 WHERE idConta = %1").arg(id * 10));
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, codContasCaixa) VALUES (%1, 'MOV', 'C', 'A', %2, 1, "
                            "'2026-03-10 10:00:00', '2026-04-10', 50, 'DI', '1.01')")
                 .arg(id * 10 + 1)
                 .arg(id));
        conexao->Commit();
        const EmissaoNota::TResultado r = Emitir(id);
        EXPECT_EQ(int(EmissaoNota::TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
        presenter->shown.clear();
        peer.recebidos.clear();
        peer.conteudos.clear();
        return r.Chave;
    }
    EventosNota::TAmbiente Ambiente() const
    {
        EventosNota::TAmbiente a;
        a.Titulo = QStringLiteral("Cancelamento de NFe");
        return a;
    }
    EventosNota::TResultado Cancelar(qint64 id, const QString &motivo)
    {
        presenter->shown.clear();
        return EventosNota::Cancelar(*dm->ZConnection, id, motivo, Ambiente());
    }
    EventosNota::TResultado Carta(qint64 id, const QString &texto)
    {
        presenter->shown.clear();
        return EventosNota::CartaCorrecao(*dm->ZConnection, id, texto, Ambiente());
    }
    QString StatusConta(qint64 idConta)
    {
        conexao->Rollback();
        return Texto(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(idConta));
    }
    bool Arquivado(const QString &nome) const
    {
        return QFileInfo::exists(Local(Empresa.Enviadas) + QStringLiteral("/202603/") + nome);
    }

    std::unique_ptr<TDM1> dm;
};
