// The fixture of the note list's emission: a schema with the movement, numbering, accounts and
// product tables, the company, the folders of the outside transmitter UniNFe with its stand-in
// answering in the emitter's pauses, an injected now, and a note of 100.00 ready to emit.
#pragma once

#include "ImpressaoQt.h"
#include "NotaTeste.h"
#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "UniNFeFalso.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/UEmissaoNota.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

class EmissaoNotaFixture : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_enot"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefContasCaixa(db);
            DefTipoPg(db);
            DefContas(db);
            DefNcm(db);
            DefSimp(db);
            DefPaises(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        qputenv("TEMP", QFile::encodeName(pasta.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(pasta.filePath(QStringLiteral("tmp")));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TEmissorNFe::DeleteInstance();
        presenter = &ScriptedPresenter::Install();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Tel = QStringLiteral("(11) 3333-4444");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.CRT = 1;
        Empresa.Ambiente = 2;
        for (const char *nome : {"Enviar", "Enviadas", "Erro", "Retorno", "Aguardando"}) {
            QDir().mkpath(pasta.filePath(QString::fromLatin1(nome)));
        }
        Empresa.Enviar = pasta.filePath(QStringLiteral("Enviar")) + QLatin1Char('\\');
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Recusadas = pasta.filePath(QStringLiteral("Erro")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        Empresa.Aguardando = pasta.filePath(QStringLiteral("Aguardando")) + QLatin1Char('\\');
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe, &TEmissorUniNFe::GetInstance);
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [this] { return agora; };

        // The engine commits: what an earlier test kept goes first.
        for (const char *t : {"contas", "itens", "movimentacao", "aidfs"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('NFe', 'InfoGeral')"));
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 1);
        Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) "
                            "VALUES (1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"));
        Exec(QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
        Exec(QStringLiteral("INSERT IGNORE INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')"));
        Exec(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)"));
        Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, nome, un, ncm) VALUES "
                            "(1, 1, 'RACAO CAES 15KG', 'UN', '23091000')"));
        Exec(QStringLiteral("INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES "
                            "('5102', 1, 'VENDA DE MERCADORIA', 0)"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(1, 'NFE', '1', 'NFE', 41)"));
        conexao->Commit();
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = nullptr;
        espera.Agora = nullptr;
        TEmissorNFe::DeleteInstance();
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::UniNFe);
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        SetMessagePresenter(nullptr);
        qunsetenv("KELMORA_HOME");
        qunsetenv("TEMP");
        Empresa = TEmpresa();
        FiscalTeste::Fixture::TearDown();
    }

    // An exit NF-e of 100.00 paid in cash, dated today, numbering 1 without a number; `sets`
    // change its columns. Committed, as a note saved by its editor.
    void Nota(qint64 id, const QString &sets = {})
    {
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, hrMovimentacao, "
                 "tpEmissao, dtEmissao, hrEmissao, numNF, cpfCnpj, nomePessoa, codcidade, codPais, uf, cidade, "
                 "bairro, logradouro, numero, cep, emial, idNatOp, idAidf, especie, serie, docProprio, finNFe, "
                 "modFrete, valICMSST) VALUES (%1, 'M', 'NFe', 'S', '2026-03-10', '10:00:00', '1', '2026-03-10', "
                 "'10:00:00', NULL, '529.982.247-25', 'MARIA DA SILVA', '3550308', '1058', 'SP', 'São Paulo', "
                 "'Centro', 'Rua A', '10', '01002-000', 'maria@example.com', 1, 1, 'NFe', '1', 'S', 1, 9, 0)")
                 .arg(id));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE movimentacao SET %1 WHERE idMovimentacao = %2").arg(sets).arg(id));
        }
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, "
                            "valUn, subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                            "(%1, %2, 1, 1, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')")
                 .arg(id * 100 + 1)
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', "
                            "'C', 'P', %2, 1, '2026-03-10 10:00:00', '2026-03-10', 100, 'DI', 100, "
                            "'2026-03-10 18:00:00', '1.01')")
                 .arg(id * 10)
                 .arg(id));
        conexao->Commit();
    }
    EmissaoNota::TResultado Emitir(qint64 id, TConexao *c = nullptr)
    {
        EmissaoNota::TAmbiente a;
        a.Titulo = QStringLiteral("Movimentação");
        a.Agora = [this] { return agora; };
        if (!correioDoEmissor) {
            a.EnviarEmail = [this](TEmissorNFe &e, const QString &email) {
                mails << email + QLatin1Char(' ') + e.GetACBrNFe()->NotasFiscais.first().Chave();
                return TReturnBoolean{};
            };
        }
        presenter->shown.clear();
        peer.recebidos.clear();
        peer.conteudos.clear();
        return EmissaoNota::Emitir(c ? *c : *conexao, id, a);
    }
    // What another workstation reads: only what was committed.
    QString Coluna(qint64 id, const char *coluna)
    {
        conexao->Rollback();
        return Texto(
            QStringLiteral("SELECT %1 FROM movimentacao WHERE idMovimentacao = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString UltimoNumero()
    {
        conexao->Rollback();
        return Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 1"));
    }
    int NotasEnviadas() const
    {
        int n = 0;
        for (const QString &r : peer.recebidos) {
            n += r.endsWith(QStringLiteral("-nfe.xml")) ? 1 : 0;
        }
        return n;
    }
    QString Mensagens() const
    {
        QStringList m;
        for (const ShownMessage &s : presenter->shown) {
            m << s.text;
        }
        return m.join(QLatin1Char('|'));
    }

    const QDateTime agora = QDateTime(QDate(2026, 3, 10), QTime(14, 0), QTimeZone(-3 * 3600));
    QTemporaryDir pasta;
    UniNFeFalso peer;
    ScriptedPresenter *presenter = nullptr;
    QStringList mails;
    bool correioDoEmissor = false; // the emitter's own mail instead of the recording one
};
