// The sales family's fixture over the suite's schema: sellers, customers with classifications,
// an accountant and cities; two finished sales with emitted movements (one with an access key),
// a finished sale whose movement is still being built, an exit emitted today whose movement date
// is yesterday; service documents (one cancelled, one without a sale); the receivables of a
// movement, and a paid account whose discrimination folds one of them in. And the main window
// with its menu through the table of screens, for the windows opened from their items.
#pragma once

#include "RelatoriosTelaTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace RelatoriosTeste {

const char *const VendasFamilia[] = {
    "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('9000001', 'SP', 'CIDADE UM'), "
    "('9000002', 'RJ', 'CIDADE DOIS')",
    "INSERT INTO classificacao (idClassificacao, descricao) VALUES (1, 'OURO'), (2, 'PRATA')",
    "INSERT INTO pessoas (idPessoa, razaoSocial, tpFuncionario, tpVendedor, tpCliente, tpCredenciada, idClassificacao, "
    "idContador, tel, cel, dtNascimento, codCidade, logradouro, numero, bairro, mensalista) VALUES "
    "(80, 'CONTADOR X', 'N', 'N', 'N', 'S', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'N'), "
    "(50, 'VENDEDOR UM', 'S', 'S', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'N'), "
    "(51, 'VENDEDOR DOIS', 'S', 'S', 'N', 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'N'), "
    "(70, 'CLIENTE A', 'N', 'N', 'S', 'N', 1, 80, '1111', '9999', '1990-03-15', '9000001', 'RUA A', '10', 'CENTRO', "
    "'S'), "
    "(71, 'CLIENTE B', 'N', 'N', 'S', 'N', 2, NULL, '2222', '8888', '1985-03-02', '9000002', 'RUA B', '20', 'VILA', "
    "'N'), "
    "(72, 'CLIENTE C', 'N', 'N', 'S', 'N', NULL, NULL, '3333', NULL, NULL, '9000001', NULL, NULL, NULL, 'N')",
    "INSERT INTO acesso_operadores (idOperador, login) VALUES (5, 'MARIA')",
    "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)",
    "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor, idCliente, razaoSocial) VALUES "
    "(900, 'F', CURDATE(), '10:00:00', 64, 50, 70, 'CLIENTE A'), "
    "(901, 'F', CURDATE(), '11:00:00', 60, 51, 71, 'CLIENTE B'), "
    "(902, 'F', CURDATE(), '12:00:00', 180, 50, 70, 'CLIENTE A')",
    "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vTotal, cancelado) VALUES "
    "(900, 1, 301, 'RACAO', 2, 20, 40, 'N'), (900, 2, 303, 'FARINHA', 1, 4, 4, 'N'), "
    "(900, 3, 301, 'RACAO', 1, 20, 20, 'S'), (901, 1, 301, 'RACAO', 3, 20, 60, 'N'), "
    "(902, 1, 301, 'RACAO', 9, 20, 180, 'N')",
    "INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, modoMov, tpNota, dtMovimentacao, hrMovimentacao, "
    "dtEmissao, hrEmissao, numNF, chaveNFe, idPessoa, idOperador, cidade, uf, bairro, logradouro, numero, cpfCnpj, "
    "telefone) VALUES "
    "(20, 900, 'E', 'S', 'NFe', CURDATE(), '10:05:00', CURDATE(), '10:05:00', 123, "
    "'35240000000000000000550010000001231000001234', 70, 5, 'CIDADE UM', 'SP', 'CENTRO', 'RUA A', '10', "
    "'123.456.789-00', '1111'), "
    "(21, 901, 'E', 'S', 'NFCe', CURDATE(), '11:05:00', CURDATE(), NULL, 124, NULL, 71, 5, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL), "
    "(22, 902, 'M', 'S', 'NFe', CURDATE(), '12:05:00', CURDATE(), NULL, NULL, NULL, 70, 5, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL), "
    "(23, NULL, 'E', 'S', 'NFe', CURDATE() - INTERVAL 1 DAY, '23:00:00', CURDATE(), '09:00:00', 125, NULL, NULL, 5, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, valDesconto, valAcrecimo, idEstoque, "
    "codCfop, cstICMS, cancelado) VALUES "
    "(20, 1, 301, 2, 20, 40, 0, 0, 1, '5102', '000', 'N'), (20, 2, 303, 1, 4, 4, 0, 0, 1, NULL, '060', 'N'), "
    "(20, 3, 301, 1, 20, 20, 0, 0, 1, '5102', '000', 'S'), (21, 1, 301, 3, 20, 60, 5, 1, 1, '5102', '000', 'N'), "
    "(21, 2, 303, 1, 4, 4, 0, 0, 1, '5949', '060', 'N'), (22, 1, 301, 9, 20, 180, 0, 0, 1, '5102', '000', 'N'), "
    "(23, 1, 303, 2, 4, 8, 0, 0, 1, NULL, '060', 'N')",
    "INSERT INTO servicos (idServico, idVenda, dtEmissao, cancelado) VALUES (30, 900, CURDATE(), 'N'), "
    "(31, NULL, CURDATE(), 'N'), (32, 901, CURDATE(), 'S')",
    "INSERT INTO servicos_itens (idServico, idItem, idProduto, qtde, valUn, vSubTotal, cancelado) VALUES "
    "(30, 1, 307, 1, 50, 50, 'N'), (30, 2, 307, 1, 50, 50, 'S'), (31, 1, 307, 2, 45, 90, 'N'), "
    "(32, 1, 307, 5, 50, 250, 'N')",
    "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, dtVencimento, "
    "valor, dtBaixa, codTipoPg, idCaixa, codContasCaixa) VALUES "
    "(500, 'MOV', 'R', 'P', 20, 70, 1, 2, CURDATE(), 22, TIMESTAMP(CURDATE(), '10:06:00'), '01', 0, NULL), "
    "(501, 'MOV', 'R', 'A', 20, 70, 2, 2, CURDATE() + INTERVAL 30 DAY, 22, NULL, '01', 0, NULL), "
    "(510, 'REN', 'R', 'P', NULL, 70, 1, 1, CURDATE(), 22, TIMESTAMP(CURDATE(), '12:00:00'), '01', 0, NULL), "
    "(511, 'REN', 'R', 'P', NULL, 71, 1, 1, CURDATE(), 10, CURDATE() - INTERVAL 40 DAY, '01', 0, NULL)",
    "INSERT INTO descriminacao (idConta, idItem, nome) VALUES (510, 1, 'CONTA: 501 PARCELA 2/2'), "
    "(510, 2, 'CONTA: SEM NUMERO'), (511, 1, 'CONTA: 501 PARCELA 2/2')",
};

// The report windows with the main window, its menu and the table of screens.
class TelaMenu : public Tela
{
protected:
    static void SetUpTestSuite()
    {
        Tela::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : VendasFamilia) {
            Segunda(QString::fromUtf8(sql));
        }
    }

    void SetUp() override
    {
        Tela::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        auto *barra = new TMainMenuEx(janela.get());
        janela->setMenuBar(barra);
        auto *botoes = new TCategoryButtonsEx(janela.get());
        menu = std::make_unique<TMenuPrincipal>(janela.get(), barra, botoes);
        menu->Conexao = dm->ZConnection;
        menu->Direitos = [](const QString &) { return true; };
        menu->Montar();
        RegistrarTelas(*menu);
        menu->AplicarDireitos();
        janela->show();
        MDI.SetFormPai(janela.get());
    }
    void TearDown() override
    {
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        menu.reset();
        janela.reset();
        area = nullptr;
        Tela::TearDown();
    }

    // The window of a menu item, opened through the table of screens.
    template <class T> T *Abrir(const char *item)
    {
        menu->Executar(QString::fromLatin1(item));
        return MDI.FormCriado<T>();
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    std::unique_ptr<TMenuPrincipal> menu;
};

} // namespace RelatoriosTeste
