#include "fiscal/ui/UfchNFeManifesto.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TfchNFeManifesto::TfchNFeManifesto()
{
    setWindowTitle(QStringLiteral("Ficha de NFe do Manifesto"));
    SetZQMestre(DM1 ? DM1->zqNFeMDF : nullptr, QStringLiteral("idNfeManifesto"));
    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    chaveNFe = AddDBEdit(QStringLiteral("chaveNFe"), QString(), QStringLiteral("chaveNFe"));
    chaveNFe->setParent(linha);
    BitBtn3 = new QPushButton(QStringLiteral(". . ."), linha);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    h->addWidget(chaveNFe, 1);
    h->addWidget(BitBtn3);
    AddCampo(QStringLiteral("Chave da NFe"), linha, 4);
    pesoNFe = AddDBEdit(QStringLiteral("pesoNFe"), QStringLiteral("Peso Bruto"), QStringLiteral("pesoNFe"));
    totalNFe = AddDBEdit(QStringLiteral("totalNFe"), QStringLiteral("Total da Nota"), QStringLiteral("totalNFe"));
    // The NF-e's addressee, read with the row from its movement; never written to the table.
    nomePessoa = AddDBEdit(QStringLiteral("nomePessoa"), QStringLiteral("Nome"), QStringLiteral("nomePessoa"), 2);
    nomePessoa->setReadOnly(true);
    nomePessoa->setFocusPolicy(Qt::NoFocus);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

void TfchNFeManifesto::travar(bool travado)
{
    for (TDBEditEx *e : {chaveNFe, pesoNFe, totalNFe}) {
        e->setReadOnly(travado);
        e->setFocusPolicy(travado ? Qt::NoFocus : Qt::StrongFocus);
    }
}

void TfchNFeManifesto::Executar()
{
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsInsert) {
        BitBtn3Click();
    } else if (!FichasManifesto::Texto(q, "idMovimentacao").isEmpty()) {
        travar(true);
    }
}

void TfchNFeManifesto::BitBtn3Click()
{
    Guard("BitBtn3Click", [this] {
        TDataSet *q = ZQMestre();
        if (!FichasManifesto::Editando(q)) {
            return;
        }
        // Goods leaving the company's own city are found by where they are loaded.
        const QString cidade = CodCidadeDestino != Empresa.CodCidade ? CodCidadeDestino : CodCidadeOrigem;
        TlstAuxiliar busca(this, Conexao());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de NFe"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QString::fromUtf8(
                "SELECT m.idMovimentacao AS ID, m.chaveNFe AS `Chave NF-e`, m.tpNota AS Tipo, m.modoMov AS Modo, "
                "m.stMov AS `Situação`, m.dtMovimentacao AS `Movimentação`, m.dtEmissao AS `Emissão`, m.numNF AS "
                "`Num. NF`, m.nomePessoa AS Nome, m.cpfCnpj AS `CPF\\CNPJ`, m.totalBruto AS `Total Bruto`, "
                "m.valDesconto AS Descontos, m.valOutrasDespesas AS `Acréscimo`, m.totalLiquido AS `Total "
                "Líquido`, COALESCE(m.pesoB, 0) AS `Peso Bruto`, m.cidade AS Cidade, m.uf AS UF, m.bairro AS "
                "Bairro, m.logradouro AS Logradouro, m.numero AS `Num. End.`, m.complemento AS `Cmpl.`"),
            QStringLiteral("FROM movimentacao m"),
            QStringLiteral("WHERE m.tpNota = 'NFe' AND m.stMov = 'E' AND CHAR_LENGTH(m.chaveNFe) = 44 AND m.codcidade "
                           "= :cidade"),
            QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM nfe_manifesto n JOIN cidade_manifesto cm ON "
                           "cm.idCidadeManifesto = n.idCidadeManifesto JOIN manifesto mf ON mf.idManifesto = "
                           "cm.idManifesto WHERE (n.idMovimentacao = m.idMovimentacao OR n.chaveNFe = m.chaveNFe) "
                           "AND COALESCE(mf.situacao, '') NOT IN ('C', 'R'))"),
            QStringLiteral("  AND (m.idMovimentacao LIKE '%%' OR m.chaveNFe LIKE '%%' OR m.tpNota LIKE '%%' OR "
                           "m.modoMov LIKE '%%' OR m.stMov LIKE '%%' OR m.dtMovimentacao LIKE '%%' OR m.dtEmissao "
                           "LIKE '%%' OR m.numNF LIKE '%%' OR m.nomePessoa LIKE '%%' OR m.cpfCnpj LIKE '%%' OR "
                           "m.totalBruto LIKE '%%' OR m.valDesconto LIKE '%%' OR m.valOutrasDespesas LIKE '%%' OR "
                           "m.totalLiquido LIKE '%%' OR m.pesoB LIKE '%%' OR m.cidade LIKE '%%' OR m.uf LIKE '%%' OR "
                           "m.bairro LIKE '%%' OR m.logradouro LIKE '%%' OR m.numero LIKE '%%' OR m.complemento "
                           "LIKE '%%')"),
            QStringLiteral("ORDER BY m.idMovimentacao")});
        busca.zrqAuxiliar->SetParam(QStringLiteral("cidade"), cidade);
        TDataSet *r = busca.zrqAuxiliar;
        if (FichasManifesto::Buscar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        auto de = [r](const char *coluna) { return r->FieldByName(QString::fromUtf8(coluna))->Value(); };
        q->FieldByName(QStringLiteral("idMovimentacao"))->SetValue(de("ID"));
        q->FieldByName(QStringLiteral("chaveNFe"))->SetValue(de("Chave NF-e"));
        q->FieldByName(QStringLiteral("pesoNFe"))->SetValue(de("Peso Bruto"));
        q->FieldByName(QStringLiteral("totalNFe"))->SetValue(de("Total Líquido"));
        q->FieldByName(QStringLiteral("nomePessoa"))->SetValue(de("Nome"));
        travar(true);
        BtnOk->setFocus(Qt::OtherFocusReason);
    });
}

bool TfchNFeManifesto::Validar()
{
    TDataSet *q = ZQMestre();
    const QString chave = FichasManifesto::Texto(q, "chaveNFe");
    if (chave.isEmpty()) {
        Aviso(QStringLiteral("Selecione ou informe uma NFe."), true);
        return false;
    }
    const TValidaChaveNFe validador(chave);
    if (validador.GetResultado().HasError) {
        Aviso(validador.GetResultado().Mensage, true);
        return false;
    }
    q->FieldByName(QStringLiteral("idCidadeManifesto"))
        ->SetValue(DM1->zqCidadeDescarregamento->FieldByName(QStringLiteral("idCidadeManifesto"))->Value());
    return true;
}
